#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "host/log.h"
#include "host/store.h"
#include "tests/support/game_run.h"

namespace {

namespace fs = std::filesystem;

TEST(Store, KindsFallbacksAndOverwrites) {
  const std::string dir = testing_support::freshDataDir("store");
  host::SettingsStore s(dir + "/settings.db");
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
    host::SettingsStore s(dir + "/settings.db");
    EXPECT_TRUE(s.setString("cityNameP", evil));
    EXPECT_TRUE(s.setInt(evil, 5));
  }
  host::SettingsStore s(dir + "/settings.db");
  EXPECT_EQ(s.getString("cityNameP"), evil);
  EXPECT_EQ(s.getInt(evil), 5);
}

TEST(Store, WritesSurviveReopening) {
  const std::string dir = testing_support::freshDataDir("durable");
  { host::SettingsStore(dir + "/settings.db").setInt("scoreSave", 155); }
  EXPECT_EQ(host::SettingsStore(dir + "/settings.db").getInt("scoreSave"), 155);
}

// Writing back what is stored already is skipped; the comparison is against the file, so another
// writer's change in between is overwritten, and a value of another kind or bits is written.
TEST(Store, RewritingTheStoredValueKeepsItAndAnyOtherValueReplacesIt) {
  const std::string dir = testing_support::freshDataDir("rewrite");
  host::SettingsStore a(dir + "/settings.db");
  host::SettingsStore b(dir + "/settings.db");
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
  host::SettingsStore a(dir + "/settings.db");
  host::SettingsStore b(dir + "/settings.db");
  ASSERT_TRUE(a.setInt("goldSave", 1));
  {
    const host::SettingsStore::ReadBatch batch(a);
    EXPECT_EQ(a.getInt("goldSave"), 1);
    EXPECT_TRUE(b.setInt("goldSave", 2));  // another connection writes while the snapshot is held
    EXPECT_EQ(a.getInt("goldSave"), 1);    // the batch still reads its snapshot
    EXPECT_TRUE(a.setInt("scoreSave", 7));
    EXPECT_EQ(b.getInt("scoreSave"), 7);   // durable when it returns, batch or not
    EXPECT_EQ(a.getInt("goldSave"), 2);    // the reads after a write take a new snapshot
    EXPECT_EQ(a.getInt("scoreSave"), 7);
    EXPECT_TRUE(a.setInt("goldSave", 2));  // what is stored already, read from the file
    EXPECT_TRUE(b.setInt("goldSave", 3));
  }
  EXPECT_EQ(a.getInt("goldSave"), 3);
  EXPECT_EQ(host::SettingsStore(dir + "/settings.db").getInt("scoreSave"), 7);
}

// A batch answers from the rows it read at once: every read must give what the same read outside a
// batch gives, whatever kind or SQLite type a row holds, and whatever was written in the batch.
TEST(Store, ReadsInABatchAnswerAsReadsOutsideOne) {
  const std::string dir = testing_support::freshDataDir("batchrows");
  host::SettingsStore s(dir + "/settings.db");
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
  const std::vector<std::string> keys = {"int",   "big",       "float",      "negzero", "text", "empty",
                                         "intAsText", "floatAsInt", "huge", "odd",  "null",  "textAsInt",
                                         "missing", "written"};
  const auto readAll = [&] {
    std::vector<std::string> out;
    for (const std::string& k : keys) {
      const auto kind = s.kindOf(k);
      const float f = s.getFloat(k, 0.25f);
      out.push_back(k + " has=" + std::to_string(s.hasKey(k)) + " kind=" + std::to_string(kind ? int(*kind) : 0) +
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
    const auto line =
        std::find_if(after.begin(), after.end(), [&](const std::string& l) { return l.rfind(w.key + " ", 0) == 0; });
    ASSERT_NE(line, after.end());
    EXPECT_NE((*line + "$").find(w.shows), std::string::npos) << *line << " after writing " << w.key;
  }
  // The rows read by one batch are kept for the next, which must still see another connection's
  // change made in between.
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir + "/settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET value=99 WHERE key='big'; DELETE FROM settings WHERE key='text'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const host::SettingsStore::ReadBatch batch(s);
  EXPECT_EQ(s.getInt("big"), 99);
  EXPECT_FALSE(s.hasKey("text"));
}

TEST(Store, AnUnusableFileIsMovedAsideAndAFreshStoreStarts) {
  const struct {
    const char* name;
    void (*make)(const std::string& file);
  } cases[] = {
      {"garbage", [](const std::string& f) { std::ofstream(f) << std::string(5000, 'x'); }},
      {"empty", [](const std::string& f) { std::ofstream{f}; }},
      {"folder", [](const std::string& f) { fs::create_directories(f + "/inside"); }},
      {"truncated",
       [](const std::string& f) {
         {
           host::SettingsStore s(f);
           for (int i = 0; i < 200; ++i) s.setString("k" + std::to_string(i), std::string(100, 'v'));
         }
         fs::resize_file(f, 1500);
       }},
  };
  for (const auto& c : cases) {
    const std::string dir = testing_support::freshDataDir(c.name);
    const std::string file = dir + "/settings.db";
    c.make(file);
    host::SettingsStore s(file);
    EXPECT_TRUE(s.usable()) << c.name;
    EXPECT_TRUE(s.setInt("goldSave", 7)) << c.name;
    EXPECT_EQ(s.getInt("goldSave"), 7) << c.name;
    ASSERT_EQ(s.log().lines().size(), 1u) << c.name;
    EXPECT_NE(s.log().lines()[0].find("moved it to"), std::string::npos) << s.log().lines()[0];
    int aside = 0;
    for (const auto& e : fs::directory_iterator(dir)) aside += e.path().filename().string().find("unusable") != std::string::npos;
    EXPECT_GE(aside, 1) << c.name;
  }
}

}  // namespace

namespace {

TEST(Store, ALockedStoreKeepsItsDataAndReportsWritesItCannotMake) {
  const std::string dir = testing_support::freshDataDir("locked");
  const std::string file = dir + "/settings.db";
  { host::SettingsStore(file).setInt("goldSave", 900); }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  {
    host::SettingsStore s(file);
    EXPECT_EQ(s.getInt("goldSave"), 900);  // readers are not blocked by the other writer
    EXPECT_FALSE(s.setInt("goldSave", 1));
    EXPECT_NE(s.log().lines().back().find("goldSave"), std::string::npos);  // reported, not silently dropped
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_TRUE(s.setInt("goldSave", 2));  // retried once the lock is gone
    EXPECT_EQ(s.getInt("goldSave"), 2);
  }
  sqlite3_close(other);
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename().string().find("unusable"), std::string::npos);
}

TEST(Store, AReadOnlyStoreIsReadAndEveryWriteIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files; run as a user to check this case";
  const std::string dir = testing_support::freshDataDir("readonly");
  const std::string file = dir + "/settings.db";
  { host::SettingsStore(file).setInt("goldSave", 900); }
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  host::SettingsStore s(file);
  EXPECT_EQ(s.getInt("goldSave"), 900);
  EXPECT_FALSE(s.setInt("goldSave", 1));
  EXPECT_NE(s.log().lines().back().find("goldSave was not saved"), std::string::npos);
}

}  // namespace
