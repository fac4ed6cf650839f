// The local client's own leaderboard screen: an overlay of widgets over the running scene listing
// rank, player and score, with the local player's row marked and a close button.
#pragma once

#include <string>
#include <vector>

#include "services/game_services.h"

namespace host {
class Engine;
class GameObject;
}  // namespace host

namespace services {

// The overlay's root object; showing the screen again replaces it.
inline constexpr const char* kLeaderboardScreenName = "GameServicesLeaderboard";
// Rows listed; the local player is listed below them when ranked further down.
inline constexpr size_t kLeaderboardRows = 8;

host::GameObject& showLeaderboardScreen(host::Engine& engine, const std::vector<ScoreEntry>& entries,
                                        const std::string& localUserId);

}  // namespace services
