// The rewarded videos of the add-gold, repair and add-energy panels: one behaviour serves the three
// ad buttons, telling the pending video's kind apart by `rewardType`.
#pragma once

#include <string>

#include "host/registry.h"
#include "host/widgets.h"
#include "services/rewarded_ads.h"

namespace game {

class adReward01 : public host::Behaviour {
 public:
  // The service's shared video, taken at creation. A service object, not scene data, so it is not
  // among the registered fields.
  services::RewardedVideo* adReward = nullptr;
  std::string idApp;
  std::string idReward;
  std::string rewardType;
  host::CompRef<host::Text> adReady;

  void awake() override;
  void onDestroy() override;

  void OnAdClicked();
  void OnAdClicked_R();
  void OnAdClicked_E();
  void OnAdClicked_temp();
  void OnRewarded_temp();
  void RequestRewardAd();
  void ShowRewardAd();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();
  // A video still not loaded this long after its request is given up: its loading text says that
  // no video is available, and its button can be pressed again.
  static constexpr float kVideoWaitSeconds = 10;
  void videoTimedOut();

  static void registerClass(host::ClassBuilder<adReward01>& c);

 private:
  // Locks the button of the type's row, shows its loading text and takes the type; then asks for a
  // video, or with `pay` pays at once.
  void request(const std::string& type, bool pay);

  double requestedAt_ = 0;     // game time of the latest request
  bool videoArrived_ = false;  // the latest request's video has loaded
};

}  // namespace game
