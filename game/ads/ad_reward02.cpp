/*
 * Runs one rewarded video for the energy button. A click locks the button and shows the loading
 * text, then requests the shared video and subscribes this behaviour's handlers. From there the
 * video's events drive the rest: loaded shows it, rewarded pays and swaps the panels, closed
 * restores the button and unsubscribes. The click and request paths use the video pointer
 * unchecked, so awake must have run before them.
 */
#include "game/ads/ad_reward02.h"

#include "game/ads/video_handlers.h"
#include "host/engine.h"
#include "host/widgets.h"
#include "services/service_settings.h"

namespace game {

namespace {
const host::ClassRegistration<adReward02> registration("adReward02");

constexpr const char* kButton = "adEnergy_btn";
constexpr const char* kLoading = "text_loadingE";
}  // namespace

void adReward02::registerClass(host::ClassBuilder<adReward02>& c) {
  c.field("idApp_E", &adReward02::idApp_E).field("idReward_E", &adReward02::idReward_E);
  c.method("OnAdClicked", &adReward02::OnAdClicked)
      .method("RequestRewardAd_E", &adReward02::RequestRewardAd_E)
      .method("ShowRewardAd", &adReward02::ShowRewardAd);
}

// The local network has one application and one rewarded unit, so the second pair of identifiers
// is the same pair of settings.
void adReward02::awake() {
  const services::ServiceSettings& settings = services::serviceSettings(engine());
  idApp_E = settings.adAppId;
  idReward_E = settings.adRewardedUnitId;
  services::RewardedAds& ads = services::rewardedAds(engine());
  adReward_E = &ads.rewardedVideo();
  ads.initialize(idApp_E);
}

void adReward02::onDestroy() {
  // The pointer is null until awake has run. The handlers hold this behaviour by reference and the
  // video belongs to the service, so they are removed here.
  if (adReward_E) unsubscribeVideoHandlers(*this, *adReward_E, "adReward02");
}

void adReward02::OnAdClicked() {
  host::GameObject& button = find(kButton);
  button.get<host::Button>().interactable = false;
  button.get<host::Image>().enabled = false;
  find(kLoading).get<host::Text>().enabled = true;
  RequestRewardAd_E();
}

void adReward02::RequestRewardAd_E() {
  adReward_E->loadAd(services::rewardedAds(engine()).buildRequest(), idReward_E);
  subscribeVideoHandlers(*this, *adReward_E, "adReward02");
}

void adReward02::ShowRewardAd() {
  // Also registered by name, so it can be called with no video ready; it then does nothing.
  if (adReward_E->isLoaded()) adReward_E->show();
}

void adReward02::HandleRewardBasedVideoLoaded() {
  ShowRewardAd();
}

// Pays first, then closes the energy panel before opening the one for the earned energy. The
// handlers stay subscribed until the video closes.
void adReward02::HandleRewardBasedVideoRewarded() {
  sendMessage("energy", "getAdEnergy");
  host::GameObject& button = find(kButton);
  button.get<host::Button>().interactable = true;
  sendMessage("Button_addEnergy", "closeE_Menu");
  button.get<host::Image>().enabled = true;
  find(kLoading).get<host::Text>().enabled = false;
  sendMessage("Button_addEnergy", "openEarnedE_Menu");
}

// Makes no payment and keeps no record of one, so a video closed early and one closed after its
// payout take the same path.
void adReward02::HandleRewardBasedVideoClosed() {
  host::GameObject& button = find(kButton);
  button.get<host::Image>().enabled = true;
  find(kLoading).get<host::Text>().enabled = false;
  button.get<host::Button>().interactable = true;
  sendMessage("Button_addEnergy", "closeE_Menu");
  unsubscribeVideoHandlers(*this, *adReward_E, "adReward02");
}

}  // namespace game
