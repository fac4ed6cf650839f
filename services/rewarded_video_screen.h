// The local network's video player: a full-screen overlay on the service's layer with the advert,
// an "Ad" badge, a countdown to the reward, a progress bar and a close button, and an end card once
// the reward is earned. The service drives it frame by frame.
#pragma once

#include <string>

namespace host {
class Engine;
class GameObject;
}  // namespace host

namespace services {

inline constexpr const char* kRewardedVideoScreenName = "RewardedVideoScreen";

// Builds the player under `layer`. It shows the video and its controls, never the network's
// identifiers.
host::GameObject& showRewardedVideoScreen(host::Engine& engine, host::GameObject& layer);

// Draws the video at `elapsed` of `length` seconds; once `rewarded`, the end card shows.
void drawRewardedVideoScreen(host::Engine& engine, host::GameObject& screen, float elapsed, float length,
                             bool rewarded);

// Whether the viewer has pressed the close button since the player was shown.
bool rewardedVideoClosePressed(const host::GameObject& screen);

}  // namespace services
