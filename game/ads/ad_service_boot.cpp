#include "game/ads/ad_service_boot.h"

#include "host/engine.h"
#include "services/rewarded_ads.h"

namespace game {

namespace {
const host::ClassRegistration<adServiceBoot> registration("adServiceBoot");
}  // namespace

void adServiceBoot::registerClass(host::ClassBuilder<adServiceBoot>&) {}

// The service's answer carries nothing the game needs.
void adServiceBoot::awake() {
  services::rewardedAds(engine()).initialize([](const services::InitializationStatus&) {});
}

}  // namespace game
