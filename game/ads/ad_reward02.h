// A rewarded video for the add-energy panel alone, with identifiers of its own and no reward type.
#pragma once

#include <string>

#include "host/registry.h"
#include "services/rewarded_ads.h"

namespace game {

class adReward02 : public host::Behaviour {
 public:
  // The service's shared video, taken at creation; a service object, so not a registered field.
  services::RewardedVideo* adReward_E = nullptr;
  std::string idApp_E;
  std::string idReward_E;

  void awake() override;
  void onDestroy() override;

  void OnAdClicked();
  void RequestRewardAd_E();
  void ShowRewardAd();

  void HandleRewardBasedVideoLoaded();
  void HandleRewardBasedVideoRewarded();
  void HandleRewardBasedVideoClosed();

  static void registerClass(host::ClassBuilder<adReward02>& c);
};

}  // namespace game
