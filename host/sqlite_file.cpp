/*
 * Opens and closes SQLite connections while counting the events that may change a store's files,
 * names files that are set aside, and compares a database's schema with the expected tables. The
 * count is one number for the whole process; commits reach it through a hook set on each
 * connection opened here.
 */
#include "host/sqlite_file.h"

#include <chrono>
#include <ctime>

namespace host {

namespace {
unsigned long long fileChanges = 0;  // the stores are opened and written on the game's thread

int countCommit(void*) {
  noteStoreFileChange();
  return 0;  // the commit goes ahead
}
}  // namespace

unsigned long long storeFileChanges() {
  return fileChanges;
}

void noteStoreFileChange() {
  ++fileChanges;
}

int openStoreFile(const std::string& file, sqlite3** db, int flags) {
  const int rc = sqlite3_open_v2(file.c_str(), db, flags, nullptr);
  // SQLite usually hands back a connection even when opening fails, to carry the error, so the
  // caller still has to close it.
  if (*db) sqlite3_commit_hook(*db, countCommit, nullptr);
  if (rc == SQLITE_OK && (flags & SQLITE_OPEN_READWRITE)) noteStoreFileChange();
  return rc;
}

void closeStoreFile(sqlite3* db) {
  if (!db) return;
  sqlite3_close_v2(db);
  noteStoreFileChange();
}

std::string asideName(const std::string& file) {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return file + ".unusable-" + buf + "-" + std::to_string(ms);
}

// The text has two meanings, so callers look at `code` first: when it is not SQLITE_OK the text is
// SQLite's own message, otherwise it is the mismatch.
std::string schemaMismatch(sqlite3* db, const std::vector<TableShape>& tables, int& code) {
  code = SQLITE_OK;
  const auto failed = [&] {
    code = sqlite3_errcode(db);
    return std::string(sqlite3_errmsg(db));
  };
  const auto shapeOf = [&](const std::string& name) -> const TableShape* {
    for (const TableShape& t : tables)
      if (t.name == name) return &t;
    return nullptr;
  };
  std::vector<const TableShape*> present;
  {
    Statement all(db, "SELECT type, name, tbl_name FROM sqlite_master");
    if (!all) return failed();
    int rc;
    while ((rc = sqlite3_step(all.stmt)) == SQLITE_ROW) {
      const std::string type = all.column(0), name = all.column(1), table = all.column(2);
      const TableShape* shape = shapeOf(table);
      // SQLite makes the sqlite_autoindex_ entries itself for key and unique constraints, so they
      // pass on an expected table; an index under another name is a mismatch.
      if (type == "table" && shape)
        present.push_back(shape);
      else if (!(type == "index" && shape && name.rfind("sqlite_autoindex_", 0) == 0))
        return "it holds a " + type + " \"" + name + "\" that is not ours";
    }
    if (rc != SQLITE_DONE) return failed();
  }
  for (const TableShape* shape : present) {
    Statement info(db, "SELECT name, pk FROM pragma_table_info(?1) ORDER BY cid");
    if (!info) return failed();
    info.bind(1, shape->name);
    std::vector<std::string> columns, key(shape->primaryKey.size());
    int rc;
    while ((rc = sqlite3_step(info.stmt)) == SQLITE_ROW) {
      columns.push_back(info.column(0));
      const int pk = sqlite3_column_int(info.stmt, 1);
      // pk is the column's place in the key, counted from 1, while rows come in column order. With
      // columns a, b and key (b, a), a has pk 2 and goes to key[1]. Extra key columns make the
      // list longer, so the comparison fails.
      if (pk > 0 && static_cast<size_t>(pk) <= key.size())
        key[static_cast<size_t>(pk) - 1] = info.column(0);
      else if (pk > 0)
        key.push_back(info.column(0));
    }
    if (rc != SQLITE_DONE) return failed();
    if (columns != shape->columns) return "its table \"" + shape->name + "\" has other columns than ours";
    if (key != shape->primaryKey)
      return "its table \"" + shape->name + "\" has another primary key than ours";
  }
  return "";
}

}  // namespace host
