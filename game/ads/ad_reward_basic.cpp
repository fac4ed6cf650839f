/*
 * Offers a video for points, keeping the running total only in the text of the counter itself. A
 * click disables the button, relabels it as loading and requests the shared video; the loaded
 * event shows it, the rewarded event reads the counter, adds the points and writes it back, and
 * the closed event makes the button usable again. Handlers are subscribed with each request and
 * removed on closing or destruction.
 */
#include "game/ads/ad_reward_basic.h"

#include <charconv>
#include <cstdint>
#include <vector>

#include "game/ads/video_handlers.h"
#include "host/engine.h"
#include "host/format.h"
#include "services/service_settings.h"

namespace game {

namespace {
const host::ClassRegistration<adRewardBasic> registration("adRewardBasic");

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
}  // namespace

void adRewardBasic::registerClass(host::ClassBuilder<adRewardBasic>& c) {
  c.field("idApp", &adRewardBasic::idApp)
      .field("idReward", &adRewardBasic::idReward)
      .field("BtnReward", &adRewardBasic::BtnReward)
      .field("TxtPoints", &adRewardBasic::TxtPoints);
  c.method("OnGetMorePointsClicked", &adRewardBasic::OnGetMorePointsClicked)
      .method("RequestRewardAd", &adRewardBasic::RequestRewardAd)
      .method("ShowRewardAd", &adRewardBasic::ShowRewardAd);
}

// The local network's test unit is its one rewarded unit, so the identifiers are the same settings.
void adRewardBasic::awake() {
  const services::ServiceSettings& settings = services::serviceSettings(engine());
  idApp = settings.adAppId;
  idReward = settings.adRewardedUnitId;
  services::RewardedAds& ads = services::rewardedAds(engine());
  adReward = &ads.rewardedVideo();
  ads.initialize(idApp);
}

void adRewardBasic::onDestroy() {
  if (adReward) unsubscribeVideoHandlers(*this, *adReward, "adRewardBasic");
}

// Trims white space at both ends and drops one leading plus sign, which from_chars would not
// accept, then requires the number to fill what remains. So " +120 " gives 120, while "12a", an
// empty text and "2147483648", one past the int range, all give 0.
int adRewardBasic::pointsIn(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && isSpace(text[begin])) ++begin;
  while (end > begin && isSpace(text[end - 1])) --end;
  if (begin < end && text[begin] == '+') ++begin;
  int value = 0;
  const char* first = text.data() + begin;
  const char* last = text.data() + end;
  const auto [stop, error] = std::from_chars(first, last, value);
  // A successful parse is not enough: for "12a" from_chars succeeds with 12 but stops at the "a",
  // before last.
  return error == std::errc() && stop == last && first != last ? value : 0;
}

// Takes the first text found below the button, and throws with the button's path when there is
// none, since front() on an empty list is undefined.
host::Text& adRewardBasic::buttonLabel() const {
  const std::vector<host::Text*> labels = BtnReward->gameObject().getAllInChildren<host::Text>(true);
  if (labels.empty()) throw host::LookupError("no text below \"" + BtnReward->gameObject().path() + "\"");
  return *labels.front();
}

void adRewardBasic::OnGetMorePointsClicked() {
  BtnReward->interactable = false;
  buttonLabel().text = engine().strings.text("panel.loading");
  RequestRewardAd();
}

void adRewardBasic::RequestRewardAd() {
  adReward->loadAd(services::rewardedAds(engine()).buildRequest(), idReward);
  subscribeVideoHandlers(*this, *adReward, "adRewardBasic");
}

void adRewardBasic::ShowRewardAd() {
  if (adReward->isLoaded()) adReward->show();
}

void adRewardBasic::HandleRewardBasedVideoLoaded() {
  ShowRewardAd();
}

// Added in 64 bits, so a counter near the top of the int range reads as its true sum.
void adRewardBasic::HandleRewardBasedVideoRewarded() {
  const int64_t points = static_cast<int64_t>(pointsIn(TxtPoints->text)) + kPointsPerVideo;
  // A double holds any sum of an int and 50 exactly, so the conversion loses nothing. A counter
  // reading "100" becomes 150.
  TxtPoints->text = host::formatNumber(static_cast<double>(points));
}

// Pays nothing itself: a video closed before its reward leaves the counter as it was.
void adRewardBasic::HandleRewardBasedVideoClosed() {
  BtnReward->interactable = true;
  buttonLabel().text = engine().strings.text("ads.morePoints");
  unsubscribeVideoHandlers(*this, *adReward, "adRewardBasic");
}

}  // namespace game
