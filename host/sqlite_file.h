// What the settings store and the game-services client share about their SQLite files: a
// statement that finalizes itself, and the name an unusable file is moved aside to.
#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

namespace host {

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  explicit operator bool() const { return stmt != nullptr; }
  void bind(int index, const std::string& text) const {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  std::string column(int index) const {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    return t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(stmt, index))) : "";
  }

  sqlite3_stmt* stmt = nullptr;
};

// How many changes the stores of this process have made to their files: each connection opened for
// writing (which may create its file), each commit, each close (the last connection's folds the WAL
// into the database and removes it) and each file moved aside. The browser build looks at its data
// folder, to hand it to the page, only in a frame that moved this count.
unsigned long long storeFileChanges();
void noteStoreFileChange();

// sqlite3_open_v2 for a store's file, with the connection's commits counted in storeFileChanges().
int openStoreFile(const std::string& file, sqlite3** db, int flags);
// sqlite3_close_v2, counted; a null connection is no change.
void closeStoreFile(sqlite3* db);

// "FILE.unusable-YYYYMMDD-HHMMSS-mmm", in local time.
std::string asideName(const std::string& file);

// Whether a failure code means the file is not a database, or a damaged one: the only failures
// for which a store is moved aside. Locks, I/O errors, a full disk and permissions are not.
inline bool notADatabase(int code) {
  code &= 0xff;
  return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// One table as its owner made it: its columns in order, and those of its primary key.
struct TableShape {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::string> primaryKey;
};

// Why the database's schema is not exactly `tables` (an absent table is allowed: it is created),
// or "" when it is. Any other table, view or trigger, another column or primary key, is a reason.
// Sets `code` to SQLite's failure code when the schema cannot be read at all.
std::string schemaMismatch(sqlite3* db, const std::vector<TableShape>& tables, int& code);

}  // namespace host
