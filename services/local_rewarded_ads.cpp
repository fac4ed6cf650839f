/*
 * Simulates a rewarded-video network with timers that pump advances once per call. A load counts
 * down to a ready video, show uses that video up and builds the overlay, and advanceVideo runs it
 * until it closes. Results are queued in events_, which pump empties last, after the timers have
 * moved.
 */
#include "services/local_rewarded_ads.h"

#include <utility>

#include "host/audio.h"
#include "host/engine.h"
#include "host/log.h"
#include "services/rewarded_video_screen.h"

namespace services {

namespace {

// What the local network says a video is worth; the game ignores it and pays its own amounts.
const Reward kReward{"coins", 10};

void playSound(host::Engine& engine, const char* clip, float volume) {
  if (engine.audio) engine.audio->playOneShot(clip, volume);
}

}  // namespace

LocalRewardedAds::LocalRewardedAds(host::Engine& engine, Viewer viewer) : engine_(engine), viewer_(viewer) {}

void LocalRewardedAds::initialize(const std::string& appId) {
  appId_ = appId;
}

void LocalRewardedAds::initialize(std::function<void(const InitializationStatus&)> done) {
  events_.push([done = std::move(done)] { done(InitializationStatus{true}); });
}

void LocalRewardedAds::loadAd(const AdRequest&, const std::string& unitId) {
  if (viewer_ == Viewer::NeverLoads) {
    loadLeft_.reset();
    engine_.log.write("rewarded video: no video to load for unit " + unitId);
    return;
  }
  // Assigning restarts the delay, so a second load during the wait still ends in a single loaded
  // event.
  loadLeft_ = kLoadSeconds;
}

void LocalRewardedAds::show() {
  if (!loaded_ || showing_) return;
  loaded_ = false;
  host::GameObject& screen = showRewardedVideoScreen(engine_, rewardedAdsLayer(engine_));
  showing_ = Showing{host::ObjectRef(&screen)};
  drawRewardedVideoScreen(engine_, screen, 0, kVideoSeconds, false);
  playSound(engine_, "BGMstart", 0.7f);
}

void LocalRewardedAds::pump() {
  const float dt = engine_.time.unscaledDeltaTime;
  if (loadLeft_) {
    *loadLeft_ -= dt;
    if (*loadLeft_ <= 0) {
      loadLeft_.reset();
      // Set before the event is queued, so a handler that calls show() finds the video ready.
      loaded_ = true;
      events_.push([this] { loaded.raise(); });
    }
  }
  if (showing_) advanceVideo(dt);
  events_.pump();
}

// The viewer earns the reward at the video's end and closes the end card a moment later; closing
// before the end earns nothing.
void LocalRewardedAds::advanceVideo(float dt) {
  Showing& s = *showing_;
  host::GameObject* screen = s.screen.get();
  // If the screen was destroyed from elsewhere, the showing still ends here and the closed event
  // is still raised.
  if (!screen || screen->destroyed()) {
    finishVideo();
    return;
  }
  s.elapsed += dt;
  bool closing = rewardedVideoClosePressed(*screen);
  if (!s.rewarded) {
    if (viewer_ == Viewer::ClosesEarly && s.elapsed >= kEarlyCloseSeconds) closing = true;
    // A close in the same frame as the end wins, and no reward is paid.
    if (!closing && s.elapsed >= kVideoSeconds) {
      s.rewarded = true;
      events_.push([this] { rewarded.raise(kReward); });
      playSound(engine_, "ding", 0.8f);
    }
  } else if (s.elapsed >= kVideoSeconds + kEndCardSeconds) {
    // The end card closes by itself at 5 + 1.2 = 6.2 seconds.
    closing = true;
  }
  if (closing) {
    finishVideo();
    return;
  }
  drawRewardedVideoScreen(engine_, *screen, s.elapsed, kVideoSeconds, s.rewarded);
}

void LocalRewardedAds::finishVideo() {
  if (host::GameObject* screen = showing_->screen.get(); screen && !screen->destroyed())
    engine_.destroy(*screen);
  showing_.reset();
  // Queued after any rewarded event, which keeps the promised order.
  events_.push([this] { closed.raise(); });
}

}  // namespace services
