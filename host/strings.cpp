/*
 * Reads JSON tables of texts and answers lookups in the one table that is kept. Loading starts
 * with English, whose keys are the measure for each other language, and a failure throws before
 * any table is handed back. A default-made table holds no texts, so a lookup in it throws.
 */
#include "host/strings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/device.h"
#include "host/lookup_error.h"

namespace host {

namespace {
// Every language the game ships besides English; each must have exactly English's keys.
constexpr const char* kOtherLanguages[] = {"zh-TW"};
}  // namespace

std::string tableLanguage(const std::string& languageTag) {
  return isTraditionalChinese(languageTag) ? "zh-TW" : "en";
}

std::map<std::string, std::string, std::less<>> StringTable::readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw StringTableError(file + ": cannot be read");
  std::stringstream content;
  content << in.rdbuf();
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(content.str());
  } catch (const nlohmann::json::parse_error& e) {
    throw StringTableError(file + ": not valid JSON (" + e.what() + ")");
  }
  if (!doc.is_object()) throw StringTableError(file + ": expected an object of texts by key");
  std::map<std::string, std::string, std::less<>> texts;
  for (const auto& [key, value] : doc.items()) {
    if (key.empty()) throw StringTableError(file + ": a key is empty");
    if (!value.is_string()) throw StringTableError(file + ": \"" + key + "\": expected a text");
    texts.emplace(key, value.get<std::string>());
  }
  return texts;
}

StringTable StringTable::load(const std::string& langDir, const std::string& languageTag) {
  const std::string englishFile = langDir + "/en.json";
  StringTable table;
  table.texts_ = readFile(englishFile);
  table.language_ = "en";
  // The wanted language only picks which table is kept: each other table is still read and
  // checked, so a faulty translation stops an English device too.
  const std::string wanted = tableLanguage(languageTag);
  for (const char* language : kOtherLanguages) {
    const std::string file = langDir + "/" + language + ".json";
    auto texts = readFile(file);
    for (const auto& entry : table.texts_)
      if (!texts.contains(entry.first))
        throw StringTableError(file + ": \"" + entry.first + "\": missing (a key of " + englishFile + ")");
    // With the loop above, this makes the two key sets equal, so a lookup cannot succeed in one
    // language and fail in the other.
    for (const auto& entry : texts)
      if (!table.texts_.contains(entry.first))
        throw StringTableError(file + ": \"" + entry.first + "\": not a key of " + englishFile);
    if (wanted == language) {
      table.texts_ = std::move(texts);
      table.language_ = language;
    }
  }
  return table;
}

// The reference points into the table's map, so it holds only while the table lives and its texts
// are not replaced.
const std::string& StringTable::text(std::string_view key) const {
  const auto it = texts_.find(key);
  if (it == texts_.end()) throw LookupError("text \"" + std::string(key) + "\" is in no string table");
  return it->second;
}

std::string StringTable::fill(std::string_view key, const std::string& value) const {
  std::string out = text(key);
  // Only the first "{}" is replaced, and a text without one comes back unchanged: "Level {}" with
  // "3" gives "Level 3".
  if (const size_t at = out.find("{}"); at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace host
