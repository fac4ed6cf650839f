// The three handlers a rewarded-video behaviour subscribes on the shared video, named after its
// class so that unsubscribing removes the same ones. The service runs a handler only while the
// behaviour's object lives, so the handlers may hold the behaviour itself.
#pragma once

#include <string>

#include "services/rewarded_ads.h"

namespace game {

template <class B>
void subscribeVideoHandlers(B& self, services::RewardedVideo& video, const std::string& className) {
  const host::ObjectRef owner(&self.gameObject());
  video.loaded.subscribe(owner, className + ".loaded", [&self] { self.HandleRewardBasedVideoLoaded(); });
  video.rewarded.subscribe(owner, className + ".rewarded",
                           [&self](const services::Reward&) { self.HandleRewardBasedVideoRewarded(); });
  video.closed.subscribe(owner, className + ".closed", [&self] { self.HandleRewardBasedVideoClosed(); });
}

template <class B>
void unsubscribeVideoHandlers(B& self, services::RewardedVideo& video, const std::string& className) {
  const host::ObjectRef owner(&self.gameObject());
  video.loaded.unsubscribe(owner, className + ".loaded");
  video.rewarded.unsubscribe(owner, className + ".rewarded");
  video.closed.unsubscribe(owner, className + ".closed");
}

}  // namespace game
