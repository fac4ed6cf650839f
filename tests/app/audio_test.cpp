#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/audio/mixer_audio.h"
#include "app/audio/recording_audio.h"
#include "app/audio/synth.h"
#include "host/log.h"

namespace app {
namespace {

const float kCeiling = 32767 * std::pow(10.0f, -1.0f / 20);  // -1 dBFS

int peakOf(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (const int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

double rmsOf(const std::vector<int16_t>& pcm) {
  double sum = 0;
  for (const int16_t s : pcm) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(pcm.size()));
}

// How far sample i strays from the straight line through the two before it, reading the clip as
// a circle; small for every sample of a smooth signal, large where it jumps.
int kink(const std::vector<int16_t>& pcm, size_t i) {
  const size_t n = pcm.size();
  return std::abs(pcm[i % n] - 2 * pcm[(i + n - 1) % n] + pcm[(i + n - 2) % n]);
}

// The mean kink over the samples within `reach` of the seam on either side, the seam excluded.
double kinkNearSeam(const std::vector<int16_t>& pcm, size_t reach) {
  double sum = 0;
  for (size_t i = 2; i < reach; ++i) sum += kink(pcm, i) + kink(pcm, pcm.size() - i);
  return sum / static_cast<double>(2 * (reach - 2));
}

// Chooses SDL's audio driver for one test and puts the previous choice back afterwards, so that
// other tests in this program still get the driver the test command set.
class AudioDriver {
 public:
  explicit AudioDriver(const char* driver) {
    if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
    setenv("SDL_AUDIODRIVER", driver, 1);
  }
  ~AudioDriver() {
    if (old_.empty()) {
      unsetenv("SDL_AUDIODRIVER");
    } else {
      setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
    }
  }

 private:
  std::string old_;
};

class ClipAtRate : public ::testing::TestWithParam<int> {};

TEST_P(ClipAtRate, EveryClipIsAudibleUnderTheCeilingRepeatableAndClickFree) {
  const int rate = GetParam();
  for (const ClipInfo& clip : clipList()) {
    SCOPED_TRACE(clip.name);
    const std::vector<int16_t> pcm = synthesize(clip.name, rate);
    ASSERT_EQ(pcm.size(), static_cast<size_t>(std::lround(clip.seconds * static_cast<float>(rate))));
    EXPECT_LE(peakOf(pcm), kCeiling);
    EXPECT_GT(peakOf(pcm), 32767 / 4);  // every clip sits within 12 dB of full scale
    EXPECT_GT(rmsOf(pcm), 300);
    EXPECT_EQ(pcm, synthesize(clip.name, rate));
    if (clip.loop) {
      // Running on from the last two samples into the first ones is as smooth as anywhere else.
      const double usual = kinkNearSeam(pcm, static_cast<size_t>(rate / 20));
      EXPECT_LE(kink(pcm, pcm.size()), 4 * usual);
      EXPECT_LE(kink(pcm, pcm.size() + 1), 4 * usual);
    } else {
      EXPECT_LE(std::abs(pcm.front()), 328);  // within 1% of full scale: no click at either end
      EXPECT_LE(std::abs(pcm.back()), 328);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rates, ClipAtRate, ::testing::Values(22050, 44100));

TEST(Synth, MakesEveryClipTheGameAsksFor) {
  for (const char* name : {"fix03", "dog01b", "quake_creak", "quake_crash", "tasumi", "ocean01s", "click",
                           "rebuiled", "BGMstart", "ding", "dong", "BigBoat", "welding", "impact", "click02",
                           "train_in", "train_break", "train_crash", "alarm02", "rumble", "rumble_deep",
                           "title_rumble", "music"}) {
    ASSERT_NE(findClip(name), nullptr) << name;
    EXPECT_STREQ(findClip(name)->name, name);
  }
  for (const char* loop : {"ocean01s", "alarm02", "rumble", "rumble_deep", "music"}) EXPECT_TRUE(findClip(loop)->loop);
}

TEST(Synth, UnknownClipsAndUnusableRatesGiveNothing) {
  EXPECT_EQ(findClip("Ding"), nullptr);
  EXPECT_TRUE(synthesize("no such clip", 44100).empty());
  EXPECT_TRUE(synthesize("ding", 0).empty());
  EXPECT_TRUE(synthesize("ding", -44100).empty());
}

TEST(Synth, ClipsDifferFromOneAnother) {
  EXPECT_NE(synthesize("rumble", 22050), synthesize("rumble_deep", 22050));
  EXPECT_NE(synthesize("click", 22050), synthesize("click02", 22050));
}

TEST(RecordingAudio, RecordsAOneShotWithItsVolumeTimesTheMaster) {
  RecordingAudio audio;
  audio.playOneShot("ding", 0.7f);
  audio.setMasterVolume(0);
  audio.playOneShot("click", 1.2f);
  audio.setMasterVolume(1);
  audio.playOneShot("impact", 4);

  const auto& calls = audio.calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].kind, RecordingAudio::Kind::OneShot);
  EXPECT_EQ(calls[0].clip, "ding");
  EXPECT_FLOAT_EQ(calls[0].volume, 0.7f);
  EXPECT_FLOAT_EQ(calls[0].effective, 0.7f);
  EXPECT_EQ(calls[1].kind, RecordingAudio::Kind::SetMasterVolume);
  EXPECT_FLOAT_EQ(calls[1].volume, 0);
  EXPECT_EQ(calls[2].clip, "click");  // still started, inaudibly
  EXPECT_FLOAT_EQ(calls[2].volume, 1.2f);
  EXPECT_FLOAT_EQ(calls[2].effective, 0);
  EXPECT_FLOAT_EQ(calls[4].volume, 4);
  EXPECT_FLOAT_EQ(calls[4].effective, 1);  // a device plays at most full level
  EXPECT_EQ(audio.oneShotsPlaying(), 3);
}

TEST(RecordingAudio, OneShotsOverlapAndEachEndsAfterItsClip) {
  RecordingAudio audio;
  audio.playOneShot("click", 1);                 // 0.05 s
  audio.playOneShot("dong", 1);                  // 1.8 s
  audio.advance(0.1f);
  EXPECT_EQ(audio.oneShotsPlaying(), 1);
  audio.advance(1.75f);
  EXPECT_EQ(audio.oneShotsPlaying(), 0);
}

TEST(RecordingAudio, ALoopPlaysUntilStoppedAndAOneShotVoiceUntilItsLength) {
  RecordingAudio audio;
  const int siren = audio.play("alarm02", 0.1f, true);
  const int dong = audio.play("dong", 1, false);
  ASSERT_GT(siren, 0);
  ASSERT_GT(dong, 0);
  EXPECT_NE(siren, dong);
  audio.advance(findClip("dong")->seconds - 0.05f);
  EXPECT_TRUE(audio.isPlaying(dong));
  audio.advance(0.1f);
  EXPECT_FALSE(audio.isPlaying(dong));
  for (int frame = 0; frame < 3000; ++frame) audio.advance(1.0f / 30);
  EXPECT_TRUE(audio.isPlaying(siren));
  audio.stop(siren);
  EXPECT_FALSE(audio.isPlaying(siren));
  EXPECT_EQ(audio.calls().back().kind, RecordingAudio::Kind::Stop);
  EXPECT_EQ(audio.calls().back().clip, "alarm02");
}

TEST(RecordingAudio, APausedVoiceIsNotPlayingAndItsTimeStandsStill) {
  RecordingAudio audio;
  const int music = audio.play("BGMstart", 0.5f, false);
  audio.pause(music, true);
  EXPECT_FALSE(audio.isPlaying(music));
  audio.advance(10);
  audio.pause(music, false);
  EXPECT_TRUE(audio.isPlaying(music));
  audio.setVolume(music, 0.25f);
  EXPECT_EQ(audio.calls().back().kind, RecordingAudio::Kind::SetVolume);
  EXPECT_FLOAT_EQ(audio.calls().back().effective, 0.25f);
  audio.advance(findClip("BGMstart")->seconds);
  EXPECT_FALSE(audio.isPlaying(music));
}

TEST(RecordingAudio, AnUnknownClipIsRecordedGetsNoVoiceAndIsLoggedOnce) {
  RecordingAudio audio;
  host::Log log;
  audio.log = &log;
  EXPECT_EQ(audio.play("sirene", 1, true), -1);
  EXPECT_EQ(audio.play("sirene", 1, true), -1);
  audio.playOneShot("sirene", 1);
  EXPECT_FALSE(audio.isPlaying(-1));
  EXPECT_EQ(audio.calls().size(), 3u);
  EXPECT_EQ(audio.oneShotsPlaying(), 0);
  EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "audio: no clip named \"sirene\""), 1);
}

TEST(RecordingAudio, ALongRunKeepsAtMostTheCapAndCountsTheRest) {
  RecordingAudio audio;
  const int rumble = audio.play("rumble", 0, true);
  for (size_t i = 0; i < RecordingAudio::kMaxCalls + 9; ++i) audio.setVolume(rumble, 0.5f);
  EXPECT_EQ(audio.calls().size(), RecordingAudio::kMaxCalls);
  EXPECT_EQ(audio.droppedCalls(), 10u);
  audio.clearCalls();
  EXPECT_TRUE(audio.calls().empty());
  EXPECT_EQ(audio.droppedCalls(), 0u);
}

TEST(MixerAudio, PlaysVoicesOnTheDummyDevice) {
  const AudioDriver driver("dummy");
  MixerAudio audio(22050);
  ASSERT_TRUE(audio.deviceOpen());
  const int rumble = audio.play("rumble", 1, true);
  ASSERT_GT(rumble, 0);
  EXPECT_TRUE(audio.isPlaying(rumble));
  audio.pause(rumble, true);
  EXPECT_FALSE(audio.isPlaying(rumble));
  audio.pause(rumble, false);
  EXPECT_TRUE(audio.isPlaying(rumble));
  audio.setMasterVolume(0);
  EXPECT_EQ(Mix_Volume(-1, -1), 0);  // the average over all channels
  audio.setMasterVolume(1);
  EXPECT_GT(Mix_Volume(-1, -1), 0);
  audio.stop(rumble);
  EXPECT_FALSE(audio.isPlaying(rumble));
  EXPECT_EQ(audio.play("no such clip", 1, false), -1);
}

TEST(MixerAudio, AStoppedVoiceStaysStoppedWhenItsChannelIsReused) {
  const AudioDriver driver("dummy");
  MixerAudio audio(22050);
  ASSERT_TRUE(audio.deviceOpen());
  const int first = audio.play("alarm02", 1, true);
  audio.stop(first);
  const int second = audio.play("music", 1, true);
  ASSERT_GT(second, 0);
  EXPECT_NE(first, second);
  EXPECT_FALSE(audio.isPlaying(first));
  audio.stop(first);  // an old handle must not stop the new voice
  EXPECT_TRUE(audio.isPlaying(second));
}

TEST(MixerAudio, WithoutADeviceItStaysSilentAndSaysSoOnce) {
  if (SDL_WasInit(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL audio is already open in this program";
  const AudioDriver driver("no-such-driver");
  host::Log log;
  MixerAudio audio(44100, &log);
  EXPECT_FALSE(audio.deviceOpen());
  EXPECT_EQ(audio.play("rumble", 1, true), -1);
  audio.playOneShot("ding", 1);
  audio.setMasterVolume(0);
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].rfind("audio: no sound device", 0), 0u);
}

}  // namespace
}  // namespace app
