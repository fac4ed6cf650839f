// The player-visible texts of each language: one JSON table per language in the game's lang/
// folder, key to text, with English as the key set. The game asks for a text by key in the
// language of the device; nothing else about languages lives here.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "host/scene_loader.h"

namespace host {

// A table that is missing, is not an object of texts, or lacks a key of English stops the game at
// start, as a bad scene file does: the message names the file and the key.
class StringTableError : public SceneError {
 public:
  explicit StringTableError(const std::string& what) : SceneError(what) {}
};

class StringTable {
 public:
  StringTable() = default;
  // Reads `langDir`/en.json and every other table the game has, checks each against English, and
  // keeps the one of `languageTag`: Traditional Chinese (zh-TW, zh-Hant, zh-HK...) or else English.
  static StringTable load(const std::string& langDir, const std::string& languageTag);

  // The text of a key; a key that no table has is a failed lookup (LookupError).
  const std::string& text(std::string_view key) const;
  // The text with its one "{}" replaced by `value`.
  std::string fill(std::string_view key, const std::string& value) const;
  bool has(std::string_view key) const { return texts_.find(key) != texts_.end(); }
  bool empty() const { return texts_.empty(); }
  const std::string& language() const { return language_; }  // "en" or "zh-TW"
  const std::map<std::string, std::string, std::less<>>& texts() const { return texts_; }

  // One table file as it stands: an object of non-empty keys to texts, or a StringTableError.
  static std::map<std::string, std::string, std::less<>> readFile(const std::string& file);

 private:
  std::string language_;
  std::map<std::string, std::string, std::less<>> texts_;
};

// The table's language for a device's language tag: "zh-TW" for Traditional Chinese, else "en".
std::string tableLanguage(const std::string& languageTag);

}  // namespace host
