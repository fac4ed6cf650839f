/*
 * Tests sound from clip to device: the synthesised clips first, then the two audio back ends, then
 * the mixer and the WAV writer. Clips are checked as raw 16-bit samples, by peak, mean level and
 * smoothness at the loop seam. The recording back end is driven by `advance`, so voice lifetimes
 * are tested without waiting, while the device back end runs on an SDL driver picked through the
 * environment. The mixer tests render into memory, and rendering is what moves the mixer's time.
 * They share one set of synthesised clips, and each test works on its own copy of the mixer that
 * holds them.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/audio/mixer.h"
#include "app/audio/mixer_audio.h"
#include "app/audio/recording_audio.h"
#include "app/audio/synth.h"
#include "host/log.h"

namespace app {
namespace {

// A level in dB becomes a factor as 10^(dB/20): -1 dB is about 0.891, so the highest sample
// allowed is 29203.
const float kCeiling = 32767 * std::pow(10.0f, -1.0f / 20);  // -1 dBFS

// Widened to int before the absolute value, so that -32768 gives 32768, which an int16_t cannot
// hold. An empty clip gives 0.
int peakOf(const std::vector<int16_t>& pcm) {
  int peak = 0;
  for (const int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

// Summed in double because two full-scale squares (2^30 each) already overflow a 32-bit int. An
// empty clip divides 0 by 0, and the resulting NaN fails any greater-than check.
double rmsOf(const std::vector<int16_t>& pcm) {
  double sum = 0;
  for (const int16_t s : pcm) sum += static_cast<double>(s) * s;
  return std::sqrt(sum / static_cast<double>(pcm.size()));
}

// How far sample i strays from the straight line through the two before it, reading the clip as
// a circle; small for every sample of a smooth signal, large where it jumps.
int kink(const std::vector<int16_t>& pcm, size_t i) {
  // Adding n before subtracting keeps the unsigned index from wrapping below zero. With i = n the
  // three samples are first, last and last but one; with i = n + 1 they are second, first and
  // last. The clip must not be empty, as n is the divisor.
  const size_t n = pcm.size();
  return std::abs(pcm[i % n] - 2 * pcm[(i + n - 1) % n] + pcm[(i + n - 2) % n]);
}

// The mean kink over the samples within `reach` of the seam on either side, the seam excluded.
double kinkNearSeam(const std::vector<int16_t>& pcm, size_t reach) {
  double sum = 0;
  // Starts at 2 because kinks 0 and 1 reach back across the seam, while kink 2 uses samples 2, 1
  // and 0. `reach` must be more than 2, or the divisor below is zero or wraps.
  for (size_t i = 2; i < reach; ++i) sum += kink(pcm, i) + kink(pcm, pcm.size() - i);
  return sum / static_cast<double>(2 * (reach - 2));
}

// Chooses SDL's audio driver for one test and puts the previous choice back afterwards, so that
// other tests in this program still get the driver the test command set.
class AudioDriver {
 public:
  explicit AudioDriver(const char* driver) {
    // Copied into a string before setenv, since the pointer getenv returns may no longer be valid
    // once the variable changes.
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
  // Empty when the variable was unset or empty; the destructor unsets it in both cases.
  std::string old_;
};

// The parameter is the sample rate in Hz.
class ClipAtRate : public ::testing::TestWithParam<int> {};

TEST_P(ClipAtRate, EveryClipIsAudibleUnderTheCeilingRepeatableAndClickFree) {
  const int rate = GetParam();
  for (const ClipInfo& clip : clipList()) {
    SCOPED_TRACE(clip.name);
    const std::vector<int16_t> pcm = synthesize(clip.name, rate);
    // For example, the 1.8 s of "dong" make 39690 samples at 22050 Hz. A wrong length ends the
    // test here, before the seam and end checks index into the clip.
    ASSERT_EQ(pcm.size(), static_cast<size_t>(std::lround(clip.seconds * static_cast<float>(rate))));
    EXPECT_LE(peakOf(pcm), kCeiling);
    EXPECT_GT(peakOf(pcm), 32767 / 4);  // every clip sits within 12 dB of full scale
    // A single spike would pass the peak check alone; the mean level shows that the clip really
    // sounds.
    EXPECT_GT(rmsOf(pcm), 300);
    // Clips made with noise must come out the same too, as other tests synthesise a clip again to
    // compare it with the mixer's output.
    EXPECT_EQ(pcm, synthesize(clip.name, rate));
    // A loop may begin and end away from zero as long as the two ends join, so only clips that
    // play once have their ends checked against silence.
    if (clip.loop) {
      // Running on from the last two samples into the first ones is as smooth as anywhere else.
      const double usual = kinkNearSeam(pcm, static_cast<size_t>(rate / 20));
      // The seam shows in two kinks: this one bends into the first sample, the next into the
      // second. Each is measured against the clip's own roughness within a twentieth of a second
      // of the seam, so a noisy clip is allowed more than a smooth one.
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
  for (const char* name : {"fix03",   "dog01b",   "quake_creak", "quake_crash",  "tasumi",      "ocean01s",
                           "click",   "rebuiled", "BGMstart",    "ding",         "dong",        "BigBoat",
                           "welding", "impact",   "click02",     "train_in",     "train_break", "train_crash",
                           "alarm02", "rumble",   "rumble_deep", "title_rumble", "music"}) {
    // Must be an ASSERT: the next line, and the checks after the loop, dereference the result for
    // names in this list.
    ASSERT_NE(findClip(name), nullptr) << name;
    EXPECT_STREQ(findClip(name)->name, name);
  }
  for (const char* loop : {"ocean01s", "rumble", "rumble_deep", "music"}) EXPECT_TRUE(findClip(loop)->loop);
  // The siren's source starts it again while the shaking lasts, so it dies out within 2 s of it.
  EXPECT_FALSE(findClip("alarm02")->loop);
  EXPECT_LT(findClip("alarm02")->seconds, 2);
}

TEST(Synth, UnknownClipsAndUnusableRatesGiveNothing) {
  // Names are case-sensitive: "ding" exists, "Ding" does not.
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
  // The effective level is volume times master, held to at most 1: 0.7 × 1 gives 0.7, 1.2 × 0
  // gives 0, and 4 × 1 gives 1. Changes of the master are recorded as calls too, so the one-shots
  // sit at indexes 0, 2 and 4.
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
  // No time has been advanced, so all three still count, the muted one included.
  EXPECT_EQ(audio.oneShotsPlaying(), 3);
}

TEST(RecordingAudio, OneShotsOverlapAndEachEndsAfterItsClip) {
  RecordingAudio audio;
  audio.playOneShot("click", 1);  // 0.05 s
  audio.playOneShot("dong", 1);   // 1.8 s
  // At 0.1 s the click is over and the dong is not; at 1.85 s the dong is over as well.
  audio.advance(0.1f);
  EXPECT_EQ(audio.oneShotsPlaying(), 1);
  audio.advance(1.75f);
  EXPECT_EQ(audio.oneShotsPlaying(), 0);
}

TEST(RecordingAudio, WithoutRecordsVoicesPlayAndEndTheSameAndNothingIsKept) {
  // Keeping records may only change what can be looked up afterwards: the three sounds and the
  // frame numbers are gone without it, but voices must start, end and loop alike.
  for (const bool keep : {true, false}) {
    RecordingAudio audio;
    audio.keepRecords(keep);
    audio.playOneShot("click", 1);
    audio.playOneShot("dong", 1);
    const int siren = audio.play("alarm02", 0.1f, true);
    audio.advance(0.1f);
    EXPECT_EQ(audio.oneShotsPlaying(), 1) << keep;
    audio.advance(1.75f);
    EXPECT_EQ(audio.oneShotsPlaying(), 0) << keep;
    EXPECT_TRUE(audio.isPlaying(siren)) << keep;
    EXPECT_EQ(audio.mixer().sounds().size(), keep ? 3u : 0u);
    EXPECT_EQ(audio.frameAt(audio.mixer().now()), keep ? 1 : 0);
  }
}

TEST(RecordingAudio, ALoopPlaysUntilStoppedAndAOneShotVoiceUntilItsLength) {
  RecordingAudio audio;
  // The loop argument decides, not the clip's own flag: "alarm02" is not marked as a loop, yet it
  // repeats here.
  const int siren = audio.play("alarm02", 0.1f, true);
  const int dong = audio.play("dong", 1, false);
  ASSERT_GT(siren, 0);
  ASSERT_GT(dong, 0);
  EXPECT_NE(siren, dong);
  // Stops 0.05 s short of the clip's end, so the next 0.1 s carries the voice 0.05 s past it.
  audio.advance(findClip("dong")->seconds - 0.05f);
  EXPECT_TRUE(audio.isPlaying(dong));
  audio.advance(0.1f);
  EXPECT_FALSE(audio.isPlaying(dong));
  // 100 s in frames of a thirtieth, against a clip shorter than 2 s.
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
  // A voice has ended once exactly its clip's length has played; the ten paused seconds do not
  // count.
  audio.advance(findClip("BGMstart")->seconds);
  EXPECT_FALSE(audio.isPlaying(music));
}

TEST(RecordingAudio, AnUnknownClipIsRecordedGetsNoVoiceAndIsLoggedOnce) {
  RecordingAudio audio;
  host::Log log;
  audio.log = &log;
  // An unknown name gives the handle -1, which the queries accept as a voice that is not playing.
  // All three attempts are recorded, but the log names the clip once.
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
  // With the `play` above this makes kMaxCalls + 10 calls, so 10 are dropped. Setting the same
  // volume again still counts as a call.
  for (size_t i = 0; i < RecordingAudio::kMaxCalls + 9; ++i) audio.setVolume(rumble, 0.5f);
  EXPECT_EQ(audio.calls().size(), RecordingAudio::kMaxCalls);
  EXPECT_EQ(audio.droppedCalls(), 10u);
  audio.clearCalls();
  EXPECT_TRUE(audio.calls().empty());
  EXPECT_EQ(audio.droppedCalls(), 0u);
}

TEST(MixerAudio, PlaysVoicesOnTheDummyDevice) {
  // Declared before the audio object, so the driver is chosen before the device opens and the old
  // choice returns only after the device has been destroyed.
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
  EXPECT_FLOAT_EQ(audio.masterVolume(), 0);
  EXPECT_TRUE(audio.isPlaying(rumble));  // silenced, not stopped
  audio.stop(rumble);
  EXPECT_FALSE(audio.isPlaying(rumble));
  EXPECT_EQ(audio.play("no such clip", 1, false), -1);
}

TEST(MixerAudio, AStoppedVoiceStaysStoppedWhenItsChannelIsReused) {
  const AudioDriver driver("dummy");
  MixerAudio audio(22050);
  ASSERT_TRUE(audio.deviceOpen());
  // Both voices loop, so neither can end by itself while the test runs and hide a wrong stop.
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
  // SDL reads the variable when its audio subsystem starts, so once that is open the false driver
  // name would have no effect.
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
  // `rfind` from position 0 returns 0 only if the line starts with this text; what follows it is
  // left open.
  EXPECT_EQ(log.lines()[0].rfind("audio: no sound device", 0), 0u);
}

// ---- the mixer ----

constexpr int kMixRate = 22050;

std::vector<float> mixFor(Mixer& mixer, double seconds) {
  // Fractions are cut off: 0.005 s is 110 samples, not 110.25.
  const auto count = static_cast<size_t>(seconds * kMixRate);
  std::vector<float> out(count);
  mixer.render(out, count);
  return out;
}

float peakOf(const std::vector<float>& x) {
  float peak = 0;
  for (const float v : x) peak = std::max(peak, std::abs(v));
  return peak;
}

// Synthesising is done once for the whole suite. The shared mixer is never played on, only copied,
// so no test sees the voices or the time of another.
class MixerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    made_ = new Mixer(kMixRate);
    made_->makeClips();
  }
  static void TearDownTestSuite() {
    delete made_;
    made_ = nullptr;
  }
  // A fresh mixer with the suite's clips, so that each test starts at time 0 with no voices.
  Mixer fresh() const { return *made_; }
  static Mixer* made_;
};
Mixer* MixerTest::made_ = nullptr;

TEST_F(MixerTest, APileOfLoudSoundsStaysUnderTheCeiling) {
  Mixer mixer = fresh();
  float plainSum = 0;  // what summing the clips at their volumes would reach, at the worst moment
  for (const char* clip : {"rumble", "rumble_deep", "train_crash", "quake_crash", "impact", "tasumi",
                           "BigBoat", "alarm02", "train_in", "ding"}) {
    const std::vector<int16_t> pcm = synthesize(clip, kMixRate);
    // Dividing by 32768 brings 16-bit samples to the mixer's scale, where 1 is full level.
    plainSum += static_cast<float>(peakOf(pcm)) / 32768;
    if (findClip(clip)->loop) {
      mixer.play(clip, 1, true);
    } else {
      mixer.playOneShot(clip, 4);
    }
  }
  ASSERT_GT(plainSum, 4);  // many times full scale: a plain sum would clip hard
  const std::vector<float> out = mixFor(mixer, 2);
  EXPECT_LE(peakOf(out), std::pow(10.0f, Mixer::kCeilingDb / 20) + 1e-6f);
  // Guards against meeting the ceiling by turning the mix down to almost nothing.
  EXPECT_GT(peakOf(out), 0.5f);
}

TEST_F(MixerTest, UnderTheCeilingTheMixIsTheVoicesAtTheirLevelsDelayedByTheLookAhead) {
  Mixer mixer = fresh();
  mixer.playOneShot("ding", 0.5f);
  const std::vector<float> out = mixFor(mixer, 0.5);
  const std::vector<int16_t> ding = synthesize("ding", kMixRate);
  // Decibels add where factors multiply, so the clip's trim and the headroom are summed before the
  // conversion. The division brings 16-bit samples to the mixer's scale.
  const float gain = 0.5f * std::pow(10.0f, (mixOf("ding").trimDb + Mixer::kHeadroomDb) / 20) / 32768;
  // Find the delay: the first sample that is not silent.
  const auto firstOut = std::find_if(out.begin(), out.end(), [](float v) { return v != 0; }) - out.begin();
  const auto firstIn =
      std::find_if(ding.begin(), ding.end(), [](int16_t v) { return v != 0; }) - ding.begin();
  // The clip's own leading silence is taken off, so that only the mixer's delay remains.
  const long delay = firstOut - firstIn;
  ASSERT_GE(delay, 0);
  ASSERT_LE(delay, kMixRate / 200);  // a few milliseconds at most
  float worst = 0;
  for (size_t i = static_cast<size_t>(delay); i < out.size(); ++i)
    worst =
        std::max(worst, std::abs(out[i] - static_cast<float>(ding[i - static_cast<size_t>(delay)]) * gain));
  EXPECT_LT(worst, 1e-4f);
}

TEST_F(MixerTest, RepeatsWithinAFewFramesMergeAndEachClipHasAVoiceCap) {
  struct Case {
    const char* clip;
    int starts;
    double apart;   // seconds between starts
    size_t sounds;  // sounds in the list
    int mostAtOnce;
  };
  const int crashCap = mixOf("quake_crash").maxVoices;
  // The gap within which starts merge depends on the clip: "train_crash" 0.35 s apart stays three
  // sounds, while "train_in" 0.4 s apart becomes one. The clicks never overlap because each lasts
  // 0.05 s and they start 0.12 s apart.
  for (const Case c : {Case{"train_crash", 15, 0.005, 1, 1},  // one car's colliders, one crash
                       Case{"train_crash", 3, 0.35, 3, 2},
                       Case{"train_in", 2, 0.4, 1, 1},  // the first car's two colliders entering, one horn
                       Case{"quake_crash", 6, 0.15, 6, crashCap},
                       Case{"dong", 3, 0.15, 3, mixOf("dong").maxVoices}, Case{"click", 3, 0.12, 3, 1}}) {
    SCOPED_TRACE(c.clip);
    Mixer mixer = fresh();
    int most = 0;
    for (int i = 0; i < c.starts; ++i) {
      // Each request is 0.01 louder than the last, so the final one is the loudest: 15 starts end
      // at 0.64, which is what the merged sound must keep.
      mixer.playOneShot(c.clip, 0.5f + 0.01f * static_cast<float>(i));
      // Counted right after the start, before rendering lets any voice run out.
      most = std::max(most, mixer.oneShotsPlaying());
      mixFor(mixer, c.apart);
    }
    EXPECT_EQ(mixer.sounds().size(), c.sounds);
    EXPECT_EQ(most, c.mostAtOnce);
    // A merged start keeps the loudest request.
    if (c.sounds == 1) {
      EXPECT_FLOAT_EQ(mixer.sounds()[0].volume, 0.5f + 0.01f * static_cast<float>(c.starts - 1));
    }
  }
}

TEST_F(MixerTest, AmbientSoundsAndTheMusicDuckUnderTheQuakeAndComeBackAfterIt) {
  Mixer mixer = fresh();
  mixer.play("music", 0.6f, true);
  mixer.play("ocean01s", 0.9f, true);
  // Started at volume 0, so the quake is already running but must not duck anything until its
  // volume rises at second 3.
  const int rumble = mixer.play("rumble", 0, true);
  mixFor(mixer, 3);
  mixer.setVolume(rumble, 1);
  mixFor(mixer, 3);
  mixer.setVolume(rumble, 0);
  mixFor(mixer, 4);
  const auto& l = mixer.levels();
  // One entry for each second rendered, 3 + 3 + 4. Second 1 lies before the quake, second 4 within
  // it, and second 9 three seconds after it has faded.
  ASSERT_EQ(l.size(), 10u);
  const auto bus = [&](size_t second, Bus b) { return l[second].bus[static_cast<size_t>(b)]; };
  for (const Bus b : {Bus::Music, Bus::Ambient}) {
    SCOPED_TRACE(busName(b));
    EXPECT_LE(bus(4, b), bus(1, b) - 8);   // ducked under the rumble
    EXPECT_NEAR(bus(9, b), bus(1, b), 2);  // and back once it has gone
  }
  EXPECT_GT(bus(4, Bus::Quake), bus(4, Bus::Music) + 10);  // the quake leads
}

TEST_F(MixerTest, TheMasterVolumeSilencesEverythingAndVoicesRunOnUnheard) {
  Mixer mixer = fresh();
  mixer.setMasterVolume(0);
  const int music = mixer.play("music", 1, true);
  mixer.playOneShot("click", 1.2f);
  const std::vector<float> muted = mixFor(mixer, 0.5);
  mixer.setMasterVolume(1);
  const std::vector<float> heard = mixFor(mixer, 0.5);
  EXPECT_EQ(peakOf(muted), 0);
  EXPECT_TRUE(mixer.isPlaying(music));
  EXPECT_GT(peakOf(heard), 0.01f);
  // The click started at time 0, so its end equals its length in samples: muting neither cut it
  // short nor held it back.
  EXPECT_EQ(mixer.sounds()[1].end, static_cast<int64_t>(synthesize("click", kMixRate).size()));
}

TEST_F(MixerTest, TimeRunsTheSameWithOrWithoutClips) {
  // This mixer never gets `makeClips`, so it can only keep time.
  Mixer silent(kMixRate);
  Mixer mixed = fresh();
  for (Mixer* m : {&silent, &mixed}) {
    m->playOneShot("dong", 1);
    const int siren = m->play("alarm02", 0.1f, false);
    // An empty span renders no samples but still moves the time, here by half a second for both
    // mixers.
    m->render({}, kMixRate / 2);
    m->stop(siren);
    std::vector<float> out(kMixRate * 2);
    // The mixer with clips now really mixes while the other only counts, and the sounds must still
    // end at the same samples.
    m->render(m == &mixed ? std::span<float>(out) : std::span<float>(), out.size());
  }
  ASSERT_EQ(silent.sounds().size(), mixed.sounds().size());
  for (size_t i = 0; i < silent.sounds().size(); ++i) {
    EXPECT_EQ(silent.sounds()[i].end, mixed.sounds()[i].end) << silent.sounds()[i].clip;
  }
  EXPECT_EQ(silent.sounds()[1].end, kMixRate / 2);  // stopped
  EXPECT_TRUE(silent.levels().empty());
}

TEST(Wav, WritesAMonoSixteenBitFileOfTheSamples) {
  // The process number keeps test programs running at the same time from writing to the same file.
  const std::string file =
      (std::filesystem::temp_directory_path() / ("tremor-wav-" + std::to_string(getpid()) + ".wav")).string();
  const std::vector<float> samples{0, 0.5f, -0.5f, 1, -1.5f};
  ASSERT_TRUE(writeWav(file, samples, 22050));
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A 44-byte header, then five samples of two bytes each.
  ASSERT_EQ(b.size(), 44u + 10u);
  // WAV numbers are little-endian. The result is an int from 0 to 65535, so samples are cast back
  // to int16_t below: -16384 is read as 49152 first.
  const auto word = [&b](size_t at) { return b[at] | (b[at + 1] << 8); };
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(word(22), 1);  // one channel
  EXPECT_EQ(word(24) | (word(26) << 16), 22050);
  EXPECT_EQ(word(34), 16);
  // 1 becomes 32767, and -1.5 is held at -32767 instead of wrapping round to a positive value.
  const std::vector<int16_t> expected{0, 16384, -16384, 32767, -32767};
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(static_cast<int16_t>(word(44 + 2 * i)), expected[i]) << i;
  std::filesystem::remove(file);
  EXPECT_FALSE(writeWav("/no/such/folder/x.wav", samples, 22050));
}

}  // namespace
}  // namespace app
