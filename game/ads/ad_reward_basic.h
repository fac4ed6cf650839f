// A self-contained rewarded video: one button and a points counter that a watched video raises by
// 50. It touches nothing else of the game.
#pragma once

#include <string>

#include "host/registry.h"
#include "host/widgets.h"
#include "services/rewarded_ads.h"

namespace game {

class adRewardBasic : public host::Behaviour {
 public:
  // The service's shared video, taken at creation; a service object, so not a registered field.
  services::RewardedVideo* adReward = nullptr;
  std::string idApp;
  std::string idReward;
  host::CompRef<host::Button> BtnReward;
  host::CompRef<host::Text> TxtPoints;

  static constexpr int kPointsPerVideo = 50;

  void awake() override;
  void onDestroy() override;

  void OnGetMorePointsClicked();
  void RequestRewardAd();
  void ShowRewardAd();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();

  // The whole number a points text holds; anything else counts as 0.
  static int pointsIn(const std::string& text);

  static void registerClass(host::ClassBuilder<adRewardBasic>& c);

 private:
  host::Text& buttonLabel() const;
};

}  // namespace game
