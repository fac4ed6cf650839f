// The rewarded-video service: initialisation, one shared rewarded-video object, requests, loading
// by unit identifier, showing, and the loaded, rewarded and closed events of the shared video.
// Every event and callback reaches the game on the main thread, in a later frame than what caused
// it, when the service is pumped (once per frame, by the service's own object in the scene).
#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host/behaviour.h"
#include "host/log.h"
#include "host/lookup_error.h"
#include "host/object.h"

namespace host {
class Engine;
}

namespace services {

// What a load asks of the ad network. The game asks with the default request: no targeting.
struct AdRequest {};

// What a watched video earns by the network's account; the game pays its own amounts instead.
struct Reward {
  std::string type;
  double amount = 0;
};

struct InitializationStatus {
  bool ready = false;
};

// One event of the shared video. A handler is known by its owner object and its name, as a
// delegate is by its target and method: subscribing twice makes two entries, each raised event
// reaches both, and each unsubscribe removes one. A handler runs only while its owner lives, so an
// event that arrives after a scene load finds the old behaviours gone and does nothing; a handler
// may therefore capture a behaviour of its owner. A lookup that fails inside a handler ends that
// handler alone, with the usual log line.
template <class... Args>
class AdEvent {
 public:
  using Handler = std::function<void(Args...)>;

  explicit AdEvent(std::string name) : name_(std::move(name)) {}

  void subscribe(const host::ObjectRef& owner, const std::string& handler, Handler run) {
    dropDead();
    entries_.push_back({owner, handler, std::move(run)});
  }

  // Removes the latest subscription of that owner and name, if there is one.
  void unsubscribe(const host::ObjectRef& owner, const std::string& handler) {
    const auto it = std::find_if(entries_.rbegin(), entries_.rend(),
                                 [&](const Entry& e) { return e.owner == owner && e.handler == handler; });
    if (it != entries_.rend()) entries_.erase(std::next(it).base());
  }

  // Subscriptions whose owners still live.
  size_t subscriptions() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return alive(e); }));
  }

  // Runs the handlers subscribed when the event is raised, in the order they subscribed; handlers
  // that subscribe or unsubscribe meanwhile change only later events.
  void raise(Args... args) {
    dropDead();
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
      if (!alive(e)) continue;
      host::runStep(*e.owner.get(), e.handler, "rewarded-video " + name_ + " event", [&] { e.run(args...); });
    }
  }

 private:
  struct Entry {
    host::ObjectRef owner;
    std::string handler;
    Handler run;
  };

  static bool alive(const Entry& e) {
    const host::GameObject* o = e.owner.get();
    return o && !o->destroyed();
  }
  void dropDead() {
    std::erase_if(entries_, [](const Entry& e) { return !alive(e); });
  }

  std::string name_;
  std::vector<Entry> entries_;
};

// The app's one rewarded-video object, shared by every behaviour that asks for videos: each of
// them hears the events of every video.
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  // Loads a video for the unit; the loaded event follows once it is ready. A new load replaces one
  // still pending.
  virtual void loadAd(const AdRequest& request, const std::string& unitId) = 0;
  virtual bool isLoaded() const = 0;
  // Shows the loaded video; does nothing when none is loaded or one is showing. Watched to its end,
  // it raises the rewarded event and then the closed event; closed before, only the closed event.
  virtual void show() = 0;

  AdEvent<> loaded{"loaded"};
  AdEvent<const Reward&> rewarded{"rewarded"};
  AdEvent<> closed{"closed"};
};

class RewardedAds {
 public:
  virtual ~RewardedAds() = default;
  virtual void initialize(const std::string& appId) = 0;
  // `done` runs once the service is ready, in a later frame.
  virtual void initialize(std::function<void(const InitializationStatus&)> done) = 0;
  virtual RewardedVideo& rewardedVideo() = 0;
  AdRequest buildRequest() const { return {}; }
  // Advances the service by this frame and delivers the events that have become due.
  virtual void pump() = 0;
};

// The service of this engine's run: the local implementation, whose viewer follows
// Engine::config().options["ads"] ("watch", "close" or "fail"). Made on first use, together with
// the service's object; both live as long as the engine.
RewardedAds& rewardedAds(host::Engine& engine);

// The service's object, kept across scene loads: its behaviour pumps the service each frame and its
// canvas, drawn over the game, holds what the service shows.
host::GameObject& rewardedAdsLayer(host::Engine& engine);

inline constexpr const char* kRewardedAdsLayerName = "RewardedAds";

}  // namespace services
