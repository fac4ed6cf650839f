/*
 * Parses the compiled-in list once during static initialisation and serves it by reference. A
 * missing key or wrong JSON type throws there and ends the program before any scene.
 */
#include "game/city/buildings.h"

#include <nlohmann/json.hpp>

#include "game/city/buildings_json.h"
#include "host/physics.h"

namespace game::buildings {

namespace {
std::vector<Type> parseTypes() {
  const nlohmann::json list = nlohmann::json::parse(kTypesJson);
  std::vector<Type> out;
  for (const nlohmann::json& row : list.at("types")) {
    Type t;
    t.id = row.at("id").get<int>();
    t.name = row.at("name").get<std::string>();
    t.group = row.at("group").get<int>();
    t.price = row.at("price").get<int>();
    // The key must be present even when null; null leaves the name empty, which
    // newTower::change2Chinese skips.
    if (!row.at("button").is_null()) t.button = row.at("button").get<std::string>();
    out.push_back(std::move(t));
  }
  return out;
}

// The list is compiled in, so it is read once, before any scene.
const std::vector<Type> kTypes = parseTypes();
}  // namespace

void setSimulated(const host::Behaviour& by, bool simulated) {
  for (host::GameObject* piece : by.findWithTag("buildings"))
    piece->get<host::Body2D>().setSimulated(simulated);
}

const std::vector<Type>& types() {
  return kTypes;
}

}  // namespace game::buildings
