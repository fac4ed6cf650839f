#include "host/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

#include "host/log.h"
#include "tests/support/game_run.h"

namespace {

// The log that the stores of these tests write to.
host::Log& testLog() {
  static host::Log log;
  return log;
}

namespace fs = std::filesystem;

TEST(Store, KindsFallbacksAndOverwrites) {
  const std::string dir = testing_support::freshDataDir("store");
  host::SettingsStore s(dir + "/settings.db", &testLog());
  EXPECT_FALSE(s.hasKey("goldSave"));
  EXPECT_EQ(s.getInt("goldSave", 12), 12);
  EXPECT_TRUE(s.setInt("goldSave", -50));
  EXPECT_TRUE(s.setFloat("energySave", 12.75f));
  EXPECT_TRUE(s.setString("OldTime", "2026-12-22 10:00:00"));
  EXPECT_EQ(s.getInt("goldSave"), -50);
  EXPECT_FLOAT_EQ(s.getFloat("energySave"), 12.75f);
  EXPECT_EQ(s.getString("OldTime"), "2026-12-22 10:00:00");
  // Read as another kind: the fallback.
  EXPECT_EQ(s.getInt("energySave", 3), 3);
  EXPECT_FLOAT_EQ(s.getFloat("goldSave", 1.5f), 1.5f);
  EXPECT_EQ(s.getString("goldSave", "x"), "x");
  // A write replaces the earlier value and kind.
  EXPECT_TRUE(s.setString("goldSave", "many"));
  EXPECT_EQ(s.getInt("goldSave", 9), 9);
  EXPECT_TRUE(s.setInt("big", INT32_MAX));
  EXPECT_TRUE(s.setInt("small", INT32_MIN));
  EXPECT_EQ(s.getInt("big"), INT32_MAX);
  EXPECT_EQ(s.getInt("small"), INT32_MIN);
  EXPECT_TRUE(s.deleteAll());
  EXPECT_FALSE(s.hasKey("OldTime"));
}

TEST(Store, ValuesAreBoundNeverBuiltIntoStatements) {
  const std::string dir = testing_support::freshDataDir("inject");
  const std::string evil = "'); DROP TABLE settings; --";
  {
    host::SettingsStore s(dir + "/settings.db", &testLog());
    EXPECT_TRUE(s.setString("cityNameP", evil));
    EXPECT_TRUE(s.setInt(evil, 5));
  }
  host::SettingsStore s(dir + "/settings.db", &testLog());
  EXPECT_EQ(s.getString("cityNameP"), evil);
  EXPECT_EQ(s.getInt(evil), 5);
}

TEST(Store, WritesSurviveReopening) {
  const std::string dir = testing_support::freshDataDir("durable");
  { host::SettingsStore(dir + "/settings.db", &testLog()).setInt("scoreSave", 155); }
  EXPECT_EQ(host::SettingsStore(dir + "/settings.db", &testLog()).getInt("scoreSave"), 155);
}

// Writing back what is stored already is skipped; the comparison is against the file, so another
// writer's change in between is overwritten, and a value of another kind or bits is written.
TEST(Store, RewritingTheStoredValueKeepsItAndAnyOtherValueReplacesIt) {
  const std::string dir = testing_support::freshDataDir("rewrite");
  host::SettingsStore a(dir + "/settings.db", &testLog());
  host::SettingsStore b(dir + "/settings.db", &testLog());
  EXPECT_TRUE(a.setInt("goldSave", 1));
  EXPECT_TRUE(a.setInt("goldSave", 1));
  EXPECT_EQ(b.getInt("goldSave"), 1);
  EXPECT_TRUE(b.setInt("goldSave", 2));
  EXPECT_TRUE(a.setInt("goldSave", 1));
  EXPECT_EQ(b.getInt("goldSave"), 1);
  EXPECT_TRUE(a.setFloat("goldSave", 1));
  EXPECT_EQ(b.kindOf("goldSave"), host::SettingsStore::Kind::Float);
  EXPECT_TRUE(a.setFloat("energySave", 0.0f));
  EXPECT_TRUE(a.setFloat("energySave", -0.0f));
  EXPECT_TRUE(std::signbit(b.getFloat("energySave", 1)));
  EXPECT_TRUE(a.setString("cityNameP", ""));
  EXPECT_TRUE(a.setString("cityNameP", ""));
  EXPECT_TRUE(b.hasKey("cityNameP"));
  EXPECT_TRUE(a.setString("cityNameP", "Tremor"));
  EXPECT_EQ(b.getString("cityNameP"), "Tremor");
}

// Reads in a batch share one snapshot; a write in the batch ends it first, is seen by another
// connection as soon as it returns, and by this one's next reads; the batch never holds up another
// connection's write.
TEST(Store, ABatchOfReadsSharesASnapshotAndAWriteInItIsDurableAtOnce) {
  const std::string dir = testing_support::freshDataDir("batch");
  host::SettingsStore a(dir + "/settings.db", &testLog());
  host::SettingsStore b(dir + "/settings.db", &testLog());
  ASSERT_TRUE(a.setInt("goldSave", 1));
  {
    const host::SettingsStore::ReadBatch batch(a);
    EXPECT_EQ(a.getInt("goldSave"), 1);
    EXPECT_TRUE(b.setInt("goldSave", 2));  // another connection writes while the snapshot is held
    EXPECT_EQ(a.getInt("goldSave"), 1);    // the batch still reads its snapshot
    EXPECT_TRUE(a.setInt("scoreSave", 7));
    EXPECT_EQ(b.getInt("scoreSave"), 7);  // durable when it returns, batch or not
    EXPECT_EQ(a.getInt("goldSave"), 2);   // the reads after a write take a new snapshot
    EXPECT_EQ(a.getInt("scoreSave"), 7);
    EXPECT_TRUE(a.setInt("goldSave", 2));  // what is stored already, read from the file
    EXPECT_TRUE(b.setInt("goldSave", 3));
  }
  EXPECT_EQ(a.getInt("goldSave"), 3);
  EXPECT_EQ(host::SettingsStore(dir + "/settings.db", &testLog()).getInt("scoreSave"), 7);
}

// A batch answers from the rows it read at once: every read must give what the same read outside a
// batch gives, whatever kind or SQLite type a row holds, and whatever was written in the batch.
TEST(Store, ReadsInABatchAnswerAsReadsOutsideOne) {
  const std::string dir = testing_support::freshDataDir("batchrows");
  host::SettingsStore s(dir + "/settings.db", &testLog());
  ASSERT_TRUE(s.setInt("int", -7));
  ASSERT_TRUE(s.setInt("big", INT32_MAX));
  ASSERT_TRUE(s.setFloat("float", 2.5f));
  ASSERT_TRUE(s.setFloat("negzero", -0.0f));
  ASSERT_TRUE(s.setString("text", std::string("a\0b", 3)));
  ASSERT_TRUE(s.setString("empty", ""));
  {
    // Rows another writer could leave: a kind that does not match its value, or no known kind.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT INTO settings VALUES('intAsText', 1, 'five'), ('floatAsInt', 2, 3), "
                           "('huge', 1, 9000000000), ('odd', 7, 1), ('null', 3, NULL), ('textAsInt', 3, 12)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::vector<std::string> keys = {"int",   "big",       "float",      "negzero", "text",
                                         "empty", "intAsText", "floatAsInt", "huge",    "odd",
                                         "null",  "textAsInt", "missing",    "written"};
  const auto readAll = [&] {
    std::vector<std::string> out;
    for (const std::string& k : keys) {
      const auto kind = s.kindOf(k);
      const float f = s.getFloat(k, 0.25f);
      out.push_back(k + " has=" + std::to_string(s.hasKey(k)) +
                    " kind=" + std::to_string(kind ? int(*kind) : 0) +
                    " int=" + std::to_string(s.getInt(k, 11)) + " float=" + std::to_string(f) +
                    (std::signbit(f) ? "-" : "+") + " text=" + s.getString(k, "fallback"));
    }
    return out;
  };
  const std::vector<std::string> outside = readAll();
  {
    const host::SettingsStore::ReadBatch batch(s);
    EXPECT_EQ(readAll(), outside);
  }
  // Each write in a batch, then what the file holds for its key read outside one ("$" ends the line).
  const struct {
    std::function<bool()> write;
    std::string key, shows;
  } writes[] = {
      {[&] { return s.setInt("written", 4); }, "written", "kind=1 int=4 "},
      {[&] { return s.setFloat("written", -1.5f); }, "written", "kind=2 int=11 float=-1.500000-"},
      {[&] { return s.setString("written", "w"); }, "written", "kind=3 int=11 float=0.250000+ text=w$"},
      {[&] { return s.setInt("int", 8); }, "int", "int=8 "},
      // What the rows hold already, then what differs from them only in sign, kind or type.
      {[&] { return s.setInt("int", 8); }, "int", "kind=1 int=8 "},
      {[&] { return s.setString("empty", ""); }, "empty", "kind=3 int=11 float=0.250000+ text=$"},
      {[&] { return s.setFloat("negzero", 0.0f); }, "negzero", "float=0.000000+"},
      {[&] { return s.setFloat("int", 8.0f); }, "int", "kind=2 int=11 float=8.000000+"},
      {[&] { return s.setInt("floatAsInt", 3); }, "floatAsInt", "kind=1 int=3 "},
      {[&] { return s.setInt("intAsText", 0); }, "intAsText", "kind=1 int=0 "},
      {[&] { return s.setString("textAsInt", "12"); }, "textAsInt", "kind=3 int=11 float=0.250000+ text=12$"},
  };
  for (const auto& w : writes) {
    std::vector<std::string> inBatch;
    {
      const host::SettingsStore::ReadBatch batch(s);
      readAll();
      EXPECT_TRUE(w.write());
      inBatch = readAll();
    }
    const std::vector<std::string> after = readAll();
    EXPECT_EQ(inBatch, after);
    const auto line = std::find_if(after.begin(), after.end(),
                                   [&](const std::string& l) { return l.rfind(w.key + " ", 0) == 0; });
    ASSERT_NE(line, after.end());
    EXPECT_NE((*line + "$").find(w.shows), std::string::npos) << *line << " after writing " << w.key;
  }
  // The rows read by one batch are kept for the next, which must still see another connection's
  // change made in between.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(
                  db, "UPDATE settings SET value=99 WHERE key='big'; DELETE FROM settings WHERE key='text'",
                  nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const host::SettingsStore::ReadBatch batch(s);
  EXPECT_EQ(s.getInt("big"), 99);
  EXPECT_FALSE(s.hasKey("text"));
}

int asideFiles(const std::string& dir) {
  int aside = 0;
  for (const auto& e : fs::directory_iterator(dir))
    aside += e.path().filename().string().find("unusable") != std::string::npos;
  return aside;
}

void execSql(const std::string& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  sqlite3_close(db);
}

// Only a file that is not a database, is damaged, or holds a schema other than ours is moved aside,
// with one line that names the real reason; an absent or empty file is a new store, silently.
TEST(Store, AtTheStartOnlyAFileThatIsNotOursIsMovedAside) {
  const struct {
    const char* name;
    void (*make)(const std::string& file);
    const char* reason;  // null: a new store, no line and nothing moved
  } cases[] = {
      {"absent", [](const std::string&) {}, nullptr},
      {"empty", [](const std::string& f) { std::ofstream{f}; }, nullptr},
      {"garbage", [](const std::string& f) { std::ofstream(f) << std::string(5000, 'x'); }, "not a database"},
      {"folder", [](const std::string& f) { fs::create_directories(f + "/inside"); },
       "a folder stands in its place"},
      {"truncated",
       [](const std::string& f) {
         {
           host::SettingsStore s(f, &testLog());
           for (int i = 0; i < 200; ++i) s.setString("k" + std::to_string(i), std::string(100, 'v'));
         }
         fs::resize_file(f, 1500);
       },
       "malformed"},
      {"another program's", [](const std::string& f) { execSql(f, "CREATE TABLE photos(id INTEGER)"); },
       "table \"photos\""},
      {"no primary key",
       [](const std::string& f) { execSql(f, "CREATE TABLE settings(key TEXT, kind INTEGER, value)"); },
       "primary key"},
      {"an extra NOT NULL column",
       [](const std::string& f) {
         execSql(f,
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value, "
                 "owner TEXT NOT NULL) WITHOUT ROWID");
       },
       "other columns"},
      {"a trigger that drops writes",
       [](const std::string& f) {
         execSql(f,
                 "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT "
                 "ROWID;"
                 "CREATE TRIGGER keep BEFORE INSERT ON settings BEGIN SELECT RAISE(IGNORE); END");
       },
       "trigger \"keep\""},
  };
  for (const auto& c : cases) {
    const std::string dir = testing_support::freshDataDir("atstart");
    const std::string file = dir + "/settings.db";
    c.make(file);
    testLog().clear();
    {
      host::SettingsStore s(file, &testLog());
      EXPECT_TRUE(s.usable()) << c.name;
      EXPECT_TRUE(s.setInt("goldSave", 7)) << c.name;
    }
    EXPECT_EQ(host::SettingsStore(file, &testLog()).getInt("goldSave"), 7)
        << c.name;  // the write is in the file
    if (!c.reason) {
      EXPECT_TRUE(testLog().lines().empty()) << c.name << ": " << testLog().lines().front();
      EXPECT_EQ(asideFiles(dir), 0) << c.name;
      continue;
    }
    ASSERT_EQ(testLog().lines().size(), 1u) << c.name;
    const std::string& line = testLog().lines()[0];
    EXPECT_NE(line.find("moved it to"), std::string::npos) << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << c.name << ": " << line;
    EXPECT_EQ(line.find("not an error"), std::string::npos) << line;
    EXPECT_EQ(asideFiles(dir), 1) << c.name;
  }
}

// Two processes starting at once on a new folder agree on one file: neither moves the other's
// aside, and every write that returned is in it.
TEST(Store, TwoProcessesCreatingOneNewStoreKeepEveryWrite) {
  constexpr int kRounds = 40;
  for (int round = 0; round < kRounds; ++round) {
    const std::string dir = testing_support::freshDataDir("twostart");
    const std::string file = dir + "/settings.db";
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
      children[c] = fork();
      ASSERT_GE(children[c], 0);
      if (children[c] == 0) {
        testLog().clear();
        host::SettingsStore s(file, &testLog());
        bool ok = s.usable();
        for (int i = 0; i < 5; ++i)
          ok = s.setInt("key" + std::to_string(c) + "-" + std::to_string(i), i + 1) && ok;
        _exit(ok && testLog().lines().empty() ? 0 : 1);
      }
    }
    for (pid_t child : children) {
      int status = 0;
      waitpid(child, &status, 0);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    EXPECT_EQ(asideFiles(dir), 0) << "round " << round;
    host::SettingsStore s(file, &testLog());
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.getInt("key" + std::to_string(c) + "-" + std::to_string(i)), i + 1) << round;
  }
}

// Runs `body` in a child process, as the user nobody when `asNobody` (root writes where others may
// not) and with files limited to `fileLimit` bytes when it is not negative (as on a full disk);
// gives the child's exit status.
int inChild(const std::function<int()>& body, bool asNobody, long fileLimit = -1) {
  const pid_t child = fork();
  if (child == 0) {
    if (asNobody && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    if (fileLimit >= 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// For a child's failure: its log, on its stderr.
int failing(int status) {
  for (const auto& l : testLog().lines()) std::fprintf(stderr, "child log: %s\n", l.c_str());
  return status;
}

bool logged(const std::string& text) {
  return std::any_of(testLog().lines().begin(), testLog().lines().end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// A store that can be read but not written is read: the stored gold is what play goes on with, the
// start says why writes fail, each write is reported, and nothing is moved aside or lost.
TEST(Store, AStoreThatCannotBeWrittenIsReadAndNothingIsMoved) {
  const struct {
    const char* name;
    bool asNobody;
    long fileLimit;
    void (*prepare)(const std::string& dir);
  } cases[] = {
      // The folder and the file belong to another user: neither can be written.
      {"folder and file not writable", true, -1,
       [](const std::string& dir) {
         fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
         if (geteuid() != 0) fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
       }},
      // No file can grow: a full disk.
      {"disk full", false, 0, [](const std::string&) {}},
  };
  for (const auto& c : cases) {
    const std::string dir = testing_support::freshDataDir("unwritable");
    const std::string file = dir + "/settings.db";
    { host::SettingsStore(file, &testLog()).setInt("goldSave", 12345); }
    c.prepare(dir);
    const int status = inChild(
        [&] {
          testLog().clear();
          host::SettingsStore s(file, &testLog());
          if (s.getInt("goldSave") != 12345) return failing(1);
          if (!logged("cannot be written")) return failing(2);
          if (s.setInt("goldSave", 6000)) return failing(3);
          if (!logged("goldSave")) return failing(4);
          return testLog().lines().size() == 2 ? 0 : failing(5);
        },
        c.asNobody, c.fileLimit);
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(asideFiles(dir), 0) << c.name;
    EXPECT_EQ(host::SettingsStore(file, &testLog()).getInt("goldSave"), 12345) << c.name;
  }
}

// A WAL index left read-only by an earlier run: the start names the reason, and so does each write.
TEST(Store, AReadOnlyWalIndexIsReportedAtTheStartAndAtEachWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to leave the index to another user";
  const std::string dir = testing_support::freshDataDir("roshm");
  const std::string file = dir + "/settings.db";
  // An earlier run of root's ended without closing: its -wal and -shm stay, root's own, 0644.
  EXPECT_EQ(inChild(
                [&] {
                  host::SettingsStore s(file, &testLog());
                  _exit(s.setInt("goldSave", 12345) ? 0 : 1);
                  return 1;
                },
                false),
            0);
  ASSERT_TRUE(fs::exists(file + "-shm"));
  ASSERT_EQ(chown(dir.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(chown((file + "-wal").c_str(), 65534, 65534), 0);
  const int status = inChild(
      [&] {
        testLog().clear();
        host::SettingsStore s(file, &testLog());
        if (s.getInt("goldSave") != 12345) return failing(1);
        if (!logged("cannot be written")) return failing(2);
        if (s.setInt("goldSave", 6000) || !logged("goldSave")) return failing(3);
        return 0;
      },
      true);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(host::SettingsStore(file, &testLog()).getInt("goldSave"), 12345);
  EXPECT_EQ(asideFiles(dir), 0);
}

// While another process's lock keeps the file from being read, the store waits, says so after a
// second, and then reads the stored values: nothing is written over what it could not read.
TEST(Store, AStoreLockedAtTheStartIsWaitedForAndRead) {
  const std::string dir = testing_support::freshDataDir("lockstart");
  const std::string file = dir + "/settings.db";
  { host::SettingsStore(file, &testLog()).setInt("goldSave", 12345); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other,
                         "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                         "UPDATE settings SET value=value WHERE key='goldSave'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1600));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
  });
  testLog().clear();
  host::SettingsStore s(file, &testLog());
  release.join();
  EXPECT_EQ(s.getInt("goldSave"), 12345);
  EXPECT_TRUE(logged("is locked by another process: waiting")) << testLog().lines().size();
  EXPECT_TRUE(s.setInt("goldSave", 12346));
  EXPECT_EQ(asideFiles(dir), 0);
}

// A write is skipped only when the file holds its value: the rows a batch read are not enough when
// another process has changed the key since.
TEST(Store, AWriteInABatchIsSkippedOnlyWhenTheFileHoldsItsValue) {
  const std::string dir = testing_support::freshDataDir("batchskip");
  host::SettingsStore a(dir + "/settings.db", &testLog());
  host::SettingsStore b(dir + "/settings.db", &testLog());
  ASSERT_TRUE(a.setInt("goldSave", 5000));
  {
    const host::SettingsStore::ReadBatch batch(a);
    EXPECT_EQ(a.getInt("goldSave"), 5000);
    EXPECT_TRUE(b.setInt("goldSave", 1));
    EXPECT_TRUE(a.setInt("goldSave", 5000));  // the batch's rows hold 5000; the file does not
  }
  EXPECT_EQ(host::SettingsStore(dir + "/settings.db", &testLog()).getInt("goldSave"), 5000);
}

// What one action pays and buys: another connection sees all of a transaction's writes or none,
// and an exception that unwinds through it leaves the store as it was.
TEST(Store, ATransactionStoresItsWritesTogetherOrNotAtAll) {
  const std::string dir = testing_support::freshDataDir("transaction");
  host::SettingsStore a(dir + "/settings.db", &testLog());
  host::SettingsStore b(dir + "/settings.db", &testLog());
  ASSERT_TRUE(a.setFloat("energySave", 600));
  {
    const host::SettingsStore::Transaction purchase(a);
    EXPECT_TRUE(a.setFloat("energySave", 100));
    EXPECT_EQ(b.getFloat("energySave"), 600);  // not yet: the price alone is never stored
    EXPECT_TRUE(a.setInt("VcountP", 1));
    EXPECT_EQ(a.getInt("VcountP"), 1);  // this connection reads its own writes
    EXPECT_FALSE(b.hasKey("VcountP"));
  }
  EXPECT_EQ(b.getFloat("energySave"), 100);
  EXPECT_EQ(b.getInt("VcountP"), 1);
  try {
    const host::SettingsStore::Transaction purchase(a);
    a.setFloat("energySave", 0);
    throw std::runtime_error("the purchase failed half way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(b.getFloat("energySave"), 100);
  EXPECT_EQ(a.getFloat("energySave"), 100);
}

}  // namespace

namespace {

TEST(Store, ALockedStoreKeepsItsDataAndReportsWritesItCannotMake) {
  const std::string dir = testing_support::freshDataDir("locked");
  const std::string file = dir + "/settings.db";
  { host::SettingsStore(file, &testLog()).setInt("goldSave", 900); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    host::SettingsStore s(file, &testLog());
    EXPECT_EQ(s.getInt("goldSave"), 900);  // readers are not blocked by the other writer
    EXPECT_FALSE(s.setInt("goldSave", 1));
    EXPECT_NE(s.log().lines().back().find("goldSave"), std::string::npos);  // reported, not silently dropped
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_TRUE(s.setInt("goldSave", 2));  // retried once the lock is gone
    EXPECT_EQ(s.getInt("goldSave"), 2);
  }
  sqlite3_close(other);
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("unusable"), std::string::npos);
}

TEST(Store, AReadOnlyStoreIsReadAndEveryWriteIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files; run as a user to check this case";
  const std::string dir = testing_support::freshDataDir("readonly");
  const std::string file = dir + "/settings.db";
  { host::SettingsStore(file, &testLog()).setInt("goldSave", 900); }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  host::SettingsStore s(file, &testLog());
  EXPECT_EQ(s.getInt("goldSave"), 900);
  EXPECT_FALSE(s.setInt("goldSave", 1));
  EXPECT_NE(s.log().lines().back().find("goldSave was not saved"), std::string::npos);
}

}  // namespace
