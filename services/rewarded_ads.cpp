#include "services/rewarded_ads.h"

#include <memory>

#include "host/engine.h"
#include "host/registry.h"
#include "host/widgets.h"
#include "services/local_rewarded_ads.h"

namespace services {

namespace {

// Pumps the service once per frame, on the main thread, like any other frame step.
class RewardedAdsPump : public host::Behaviour {
 public:
  void update() override { rewardedAds(engine()).pump(); }

  static void registerClass(host::ClassBuilder<RewardedAdsPump>&) {}
};

const host::ClassRegistration<RewardedAdsPump> registration("RewardedAdsPump");

// Drawn over every panel of the game and over the leaderboard screen.
constexpr int kLayerOrder = 120;

struct EngineAds {
  std::unique_ptr<RewardedAds> service;
  host::ObjectRef layer;

  host::GameObject& layerIn(host::Engine& engine) {
    if (host::GameObject* o = layer.get()) {
      wake(engine, *o);
      return *o;
    }
    host::GameObject& o = engine.scene().create(kRewardedAdsLayerName);
    o.add<host::Canvas>().sortingOrder = kLayerOrder;
    // The whole card fits on any screen shape, as the game's own canvases do.
    o.add<host::CanvasScaler>().expand = true;
    o.addComponent(host::ClassRegistry::instance().find("RewardedAdsPump")->make());
    engine.dontDestroyOnLoad(o);
    layer = host::ObjectRef(&o);
    wake(engine, o);
    return o;
  }

  // A scene load that is under way clears the engine's list of objects to wake after its creation
  // steps, so the layer asks again once the load has finished.
  void sceneLoaded(host::Engine& engine) {
    if (host::GameObject* o = layer.get()) wake(engine, *o);
  }

  static void wake(host::Engine& engine, host::GameObject& o) {
    if (!o.get<RewardedAdsPump>().awoken()) engine.scene().wakeLater(o);
  }
};

EngineAds& slotOf(host::Engine& engine) {
  return engine.part<EngineAds>();
}

LocalRewardedAds::Viewer viewerOf(const host::Engine& engine) {
  const auto& options = engine.config().options;
  const auto mode = options.find("ads");
  if (mode != options.end() && mode->second == "close") return LocalRewardedAds::Viewer::ClosesEarly;
  if (mode != options.end() && mode->second == "fail") return LocalRewardedAds::Viewer::NeverLoads;
  return LocalRewardedAds::Viewer::Watches;
}

}  // namespace

RewardedAds& rewardedAds(host::Engine& engine) {
  EngineAds& slot = slotOf(engine);
  slot.layerIn(engine);
  if (!slot.service) slot.service = std::make_unique<LocalRewardedAds>(engine, viewerOf(engine));
  return *slot.service;
}

host::GameObject& rewardedAdsLayer(host::Engine& engine) {
  return slotOf(engine).layerIn(engine);
}

}  // namespace services
