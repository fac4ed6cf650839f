// What the settings store and the game-services client share about their SQLite files: a
// statement that finalizes itself, and the name an unusable file is moved aside to.
#pragma once

#include <sqlite3.h>

#include <string>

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

// "FILE.unusable-YYYYMMDD-HHMMSS-mmm", in local time.
std::string asideName(const std::string& file);

}  // namespace host
