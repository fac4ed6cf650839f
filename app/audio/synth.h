// Every sound of the game, synthesized from code at start: there are no sound files.
//
// The clips, by the names the game asks for. Each is mono 16-bit PCM with its peak at or below
// -1 dBFS; one-shots fade in and out so they start and end without a click, and loop clips join
// their end to their start seamlessly. The number in brackets is the clip's slot in the sound
// player's clip list on "Button sound" (slots 3, 5, 10, 14, 17 and 18 are never played).
//
//   [0]  "fix03"        repair work: three hammer blows ringing on steel (sound_fix03)
//   [1]  "dog01b"       a dog's double bark (sound_dog01b and sound_puppy21)
//   [2]  "quake_creak"  a building's timbers creaking under the quake (random quake noise)
//   [4]  "quake_crash"  rubble coming down: a thud and a spill of debris (random quake noise)
//   [6]  "tasumi"       the tsunami: a roaring swell that breaks and washes out (sound_tasumi)
//   [7]  "ocean01s"     surf on the harbour wall, two slow swells; loop (sound_ocean01s)
//   [8]  "click"        a soft, short button click (sound_click)
//   [9]  "rebuiled"     a brass fanfare for the rebuilt city (sound_rebuiled)
//   [11] "BGMstart"     the music's start sting: a rising marimba arpeggio on a chord (sound_BGMstart)
//   [12] "ding"         the countdown's bright bell beat (sound_ding)
//   [13] "dong"         the countdown's low bell beat (sound_dong)
//   [15] "BigBoat"      a big ship's deep horn blast (sound_BigBoat)
//   [16] "welding"      an electric welding arc's crackle and buzz (sound_welding)
//   [19] "impact"       a heavy thud for taps on vehicles and the ground (sound_impact)
//   [20] "click02"      a wooden tock for picking a building (sound_click02)
//   [21] "train_in"     a train rolling in over the rail joints, with its horn (sound_train_in)
//   [22] "train_break"  a train braking: wheel squeal, slowing clatter, an air hiss (sound_train_break)
//   [23] "train_crash"  a train crashing: a deep hit, crumpling metal and debris (sound_train_crash)
//        "alarm02"      the quake siren: one wail that rises, falls and dies away (the siren source)
//        "rumble"       the quake rumble, deep and restless; loop, played louder as the shaking grows
//        "rumble_deep"  the second quake rumble, lower, with grinding rock; loop, likewise
//        "title_rumble" the title's earthquake: a rumble that swells, shakes and settles
//        "music"        a calm music loop: soft bass, a warm pad, a marimba tune, a brush of percussion; loop
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace app {

struct ClipInfo {
  const char* name;
  float seconds;  // the clip's length; a clip of n samples at rate r lasts n / r
  bool loop;      // made to repeat seamlessly
};

// All clips, in the order of the list above.
std::span<const ClipInfo> clipList();
// The clip of that name, or nullptr.
const ClipInfo* findClip(std::string_view name);
// The clip's samples at the given rate, the same on every call; empty for an unknown name or a
// rate below 8000.
std::vector<int16_t> synthesize(std::string_view clip, int sampleRate);

}  // namespace app
