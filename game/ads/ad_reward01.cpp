#include "game/ads/ad_reward01.h"

#include "game/ads/video_handlers.h"
#include "host/engine.h"
#include "services/service_settings.h"

namespace game {

namespace {
const host::ClassRegistration<adReward01> registration("adReward01");

// One reward type: its button and loading text, the status line of a request, and the messages of
// its payout and of its panel's closing.
struct Row {
  const char* type;
  const char* button;
  const char* loading;
  const char* ready;
  const char* payTo;
  const char* pay;
  const char* closeTo;
  const char* close;
  const char* earnedTo;
  const char* earned;
};

constexpr Row kRows[] = {
    {"gold", "adGold_btn", "text_loading", " get gold", "gold", "getAdGold", "Button_addGold",
     "closeGoldMenu", "Button_addGold", "openEarnedGoldMenu"},
    {"gold_R", "adGold_btn_R", "text_loading_R", " get gold Repair ", "gold", "getAdGold", "switchMenu",
     "closeFixMenu02", "Button_addGold", "openEarnedGoldMenu"},
    {"energy", "adEnergy_btn", "text_loadingE", " get energy ", "energy", "getAdEnergy", "Button_addEnergy",
     "closeE_Menu", "Button_addEnergy", "openEarnedE_Menu"},
};

const Row* rowOf(const std::string& type) {
  for (const Row& row : kRows)
    if (type == row.type) return &row;
  return nullptr;
}
}  // namespace

void adReward01::registerClass(host::ClassBuilder<adReward01>& c) {
  c.field("idApp", &adReward01::idApp)
      .field("idReward", &adReward01::idReward)
      .field("rewardType", &adReward01::rewardType)
      .field("adReady", &adReward01::adReady);
  c.method("OnAdClicked", &adReward01::OnAdClicked)
      .method("OnAdClicked_R", &adReward01::OnAdClicked_R)
      .method("OnAdClicked_E", &adReward01::OnAdClicked_E)
      .method("OnAdClicked_temp", &adReward01::OnAdClicked_temp)
      .method("OnRewarded_temp", &adReward01::OnRewarded_temp)
      .method("RequestRewardAd", &adReward01::RequestRewardAd)
      .method("ShowRewardAd", &adReward01::ShowRewardAd)
      .method("videoTimedOut", &adReward01::videoTimedOut);
}

void adReward01::awake() {
  const services::ServiceSettings& settings = services::serviceSettings(engine());
  idApp = settings.adAppId;
  idReward = settings.adRewardedUnitId;
  services::RewardedAds& ads = services::rewardedAds(engine());
  adReward = &ads.rewardedVideo();
  ads.initialize(idApp);
}

void adReward01::onDestroy() {
  if (adReward) unsubscribeVideoHandlers(*this, *adReward, "adReward01");
}

void adReward01::request(const std::string& type, bool pay) {
  const Row& row = *rowOf(type);
  host::GameObject& button = find(row.button);
  button.get<host::Button>().interactable = false;
  button.get<host::Image>().enabled = false;
  host::Text& loading = find(row.loading).get<host::Text>();
  loading.text = engine().strings.text("panel.loading");
  loading.enabled = true;
  rewardType = row.type;
  if (pay) {
    OnRewarded_temp();
  } else {
    requestedAt_ = engine().time.time;
    videoArrived_ = false;
    RequestRewardAd();
    invoke("videoTimedOut", kVideoWaitSeconds);
  }
  // After a payment at once the type is already cleared, and the status line stays as it was.
  if (const Row* pending = rowOf(rewardType)) adReady->text = pending->ready;
}

void adReward01::OnAdClicked() {
  request("gold", false);
}

void adReward01::OnAdClicked_R() {
  request("gold_R", false);
}

void adReward01::OnAdClicked_E() {
  request("energy", false);
}

void adReward01::OnAdClicked_temp() {
  request("gold", true);
}

void adReward01::OnRewarded_temp() {
  HandleRewardBasedVideoRewarded();
}

void adReward01::RequestRewardAd() {
  const services::AdRequest request = services::rewardedAds(engine()).buildRequest();
  adReward->loadAd(request, idReward);
  subscribeVideoHandlers(*this, *adReward, "adReward01");
}

void adReward01::ShowRewardAd() {
  if (adReward->isLoaded()) adReward->show();
}

void adReward01::HandleRewardBasedVideoLoaded() {
  videoArrived_ = true;
  ShowRewardAd();
}

// Scheduled by every request and never cancelled: only the latest request's own wait counts. A
// panel closed meanwhile has restored its button already and keeps its text hidden.
void adReward01::videoTimedOut() {
  const Row* row = rowOf(rewardType);
  if (!row || videoArrived_ || engine().time.time - requestedAt_ < kVideoWaitSeconds - 0.01) return;
  host::GameObject& button = find(row->button);
  button.get<host::Image>().enabled = true;
  button.get<host::Button>().interactable = true;
  host::Text& loading = find(row->loading).get<host::Text>();
  if (loading.enabled) loading.text = engine().strings.text("panel.videoUnavailable");
  unsubscribeVideoHandlers(*this, *adReward, "adReward01");
  rewardType.clear();
}

// Clearing the type keeps a video that reaches this handler more than once to one payment.
void adReward01::HandleRewardBasedVideoRewarded() {
  const Row* row = rowOf(rewardType);
  if (!row) return;
  sendMessage(row->payTo, row->pay);
  host::GameObject& button = find(row->button);
  button.get<host::Button>().interactable = true;
  sendMessage(row->closeTo, row->close);
  button.get<host::Image>().enabled = true;
  find(row->loading).get<host::Text>().enabled = false;
  sendMessage(row->earnedTo, row->earned);
  rewardType.clear();
}

// A type still set means the video closed before it paid. After a payout the handlers stay
// subscribed, and the next request subscribes them once more.
void adReward01::HandleRewardBasedVideoClosed() {
  if (rewardType.empty()) return;
  if (const Row* row = rowOf(rewardType)) {
    host::GameObject& button = find(row->button);
    button.get<host::Image>().enabled = true;
    find(row->loading).get<host::Text>().enabled = false;
    button.get<host::Button>().interactable = true;
    sendMessage(row->closeTo, row->close);
  }
  unsubscribeVideoHandlers(*this, *adReward, "adReward01");
  rewardType.clear();
}

}  // namespace game
