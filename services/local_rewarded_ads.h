// The rewarded-video service that ships: a local ad network with one simulated viewer. A load
// finishes after a short delay; a shown video plays on the service's layer for a few seconds with a
// countdown and a close button, then an end card. The viewer watches to the end, closes early, or
// never gets a video, as the run's "ads" option says; a player at the desktop may close it early.
#pragma once

#include <optional>
#include <string>

#include "services/game_services.h"
#include "services/rewarded_ads.h"

namespace host {
class Engine;
}

namespace services {

class LocalRewardedAds : public RewardedAds, public RewardedVideo {
 public:
  enum class Viewer { Watches, ClosesEarly, NeverLoads };

  // Seconds of unscaled time, so a frozen game still plays its video.
  static constexpr float kLoadSeconds = 1.0f;
  static constexpr float kVideoSeconds = 5.0f;
  static constexpr float kEndCardSeconds = 1.2f;
  static constexpr float kEarlyCloseSeconds = 1.5f;

  LocalRewardedAds(host::Engine& engine, Viewer viewer);

  void initialize(const std::string& appId) override;
  void initialize(std::function<void(const InitializationStatus&)> done) override;
  RewardedVideo& rewardedVideo() override { return *this; }
  void pump() override;

  void loadAd(const AdRequest& request, const std::string& unitId) override;
  bool isLoaded() const override { return loaded_; }
  void show() override;

  const std::string& appId() const { return appId_; }

 private:
  struct Showing {
    host::ObjectRef screen;
    float elapsed = 0;
    bool rewarded = false;
  };

  void advanceVideo(float dt);
  void finishVideo();

  host::Engine& engine_;
  Viewer viewer_;
  std::string appId_;
  std::optional<float> loadLeft_;
  bool loaded_ = false;
  std::optional<Showing> showing_;
  AnswerQueue events_;
};

}  // namespace services
