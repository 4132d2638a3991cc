/*
 * Checks the software mixer by mixing short 16-bit sources into a float stereo buffer and
 * comparing exact sample values. A test lays a PcmSource over a local vector, wraps it in a Voice
 * through PlayingVoice and hands that to MixVoice, which adds to the interleaved left/right
 * buffer, so each buffer starts as zeros. ClampToS16, which turns the floats into 16-bit output,
 * is tested by itself.
 */
#include "platform/audio/audio_mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::ClampToS16;
using platform::MixVoice;
using platform::PcmSource;
using platform::Voice;

constexpr std::uint32_t kOut = 44100;

// The voice keeps only a pointer, so source must outlive it. Volume, pan and loop stay at their
// defaults, which the expected values take to be full, centred and off.
Voice PlayingVoice(PcmSource& source, std::uint32_t rate = kOut) {
  Voice voice;
  voice.source = &source;
  voice.rate = rate;
  voice.playing = true;
  return voice;
}

// Mixes frames of the voice into silence and answers the left channel (or the right).
std::vector<float> MixChannel(Voice& voice, std::size_t frames, int side = 0, float gain = 1.0f) {
  std::vector<float> accum(frames * 2, 0.0f);
  MixVoice(voice, accum.data(), frames, kOut, gain);
  std::vector<float> out(frames);
  for (std::size_t i = 0; i < frames; ++i) out[i] = accum[2 * i + side];
  return out;
}

struct GainCase {
  float volume;
  float pan;
  float gain;
  float left;
  float right;
};

TEST(AudioMixer, VolumePanAndGlobalGainScaleEachSide) {
  const std::vector<std::int16_t> data(8, 1000);
  // Pan only lowers the side it moves away from: volume 0.5 with pan -0.5 gives left 1000 * 0.5 =
  // 500 and right 500 * 0.5 = 250. A pan of 3 acts like 1.
  const GainCase cases[] = {
      {1.0f, 0.0f, 1.0f, 1000, 1000},  {0.5f, 0.0f, 1.0f, 500, 500},   {1.0f, -1.0f, 1.0f, 1000, 0},
      {1.0f, 1.0f, 1.0f, 0, 1000},     {1.0f, 0.5f, 1.0f, 500, 1000},  {0.5f, -0.5f, 1.0f, 500, 250},
      {1.0f, 0.0f, 0.25f, 250, 250},   {0.0f, 0.0f, 1.0f, 0, 0},       {1.0f, 3.0f, 1.0f, 0, 1000},
  };
  for (const GainCase& c : cases) {
    PcmSource source(data.data(), data.size(), 1);
    Voice voice = PlayingVoice(source);
    voice.volume = c.volume;
    voice.pan = c.pan;
    std::vector<float> accum(8, 0.0f);
    MixVoice(voice, accum.data(), 4, kOut, c.gain);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(accum[2 * i], c.left) << c.volume << " " << c.pan;
      EXPECT_FLOAT_EQ(accum[2 * i + 1], c.right) << c.volume << " " << c.pan;
    }
  }
}

TEST(AudioMixer, StereoSourceKeepsItsSidesAndVoicesAdd) {
  // The mono voice goes to both sides, so left is 100 + 50 = 150 and right is -300 + 50 = -250.
  const std::vector<std::int16_t> stereo = {100, -300, 100, -300, 100, -300};
  const std::vector<std::int16_t> mono = {50, 50, 50};
  PcmSource a(stereo.data(), 3, 2);
  PcmSource b(mono.data(), 3, 1);
  Voice va = PlayingVoice(a);
  Voice vb = PlayingVoice(b);
  std::vector<float> accum(6, 0.0f);
  MixVoice(va, accum.data(), 3, kOut, 1.0f);
  MixVoice(vb, accum.data(), 3, kOut, 1.0f);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(accum[2 * i], 150);
    EXPECT_FLOAT_EQ(accum[2 * i + 1], -250);
  }
}

TEST(AudioMixer, RateStepsThroughTheSourceWithLinearInterpolation) {
  std::vector<std::int16_t> ramp(64);
  for (int i = 0; i < 64; ++i) ramp[i] = static_cast<std::int16_t>(100 * i);
  PcmSource source(ramp.data(), ramp.size(), 1);

  // All the voices here share one source and each starts at its first frame, so the position must
  // belong to the voice.
  Voice twice = PlayingVoice(source, 2 * kOut);
  std::vector<float> fast = MixChannel(twice, 8);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(fast[i], 200.0f * i);

  Voice half = PlayingVoice(source, kOut / 2);
  std::vector<float> slow = MixChannel(half, 8);
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(slow[i], 50.0f * i);

  // A 22050 Hz sound on a 44100 Hz output takes twice the frames.
  Voice quarter = PlayingVoice(source, kOut / 4);
  // The step is 11025 / 44100 = 0.25 source frames, so output 1 is a quarter of the way to 100 and
  // output 4 lands on it.
  std::vector<float> slower = MixChannel(quarter, 5);
  EXPECT_FLOAT_EQ(slower[1], 25.0f);
  EXPECT_FLOAT_EQ(slower[4], 100.0f);
}

TEST(AudioMixer, VoiceStopsAtItsEndUnlessLooping) {
  const std::vector<std::int16_t> data = {10, 20, 30};
  PcmSource source(data.data(), data.size(), 1);

  Voice once = PlayingVoice(source);
  std::vector<float> out = MixChannel(once, 5);
  EXPECT_EQ(out, (std::vector<float>{10, 20, 30, 0, 0}));
  EXPECT_FALSE(once.playing);
  EXPECT_EQ(MixChannel(once, 2), (std::vector<float>{0, 0}));

  Voice looped = PlayingVoice(source);
  looped.loop = true;
  EXPECT_EQ(MixChannel(looped, 7), (std::vector<float>{10, 20, 30, 10, 20, 30, 10}));
  EXPECT_TRUE(looped.playing);

  // At half rate the last frame leads into the first one again.
  Voice slowLoop = PlayingVoice(source, kOut / 2);
  slowLoop.loop = true;
  // Output 5 stands at source position 2.5, halfway between the last frame, 30, and the first, 10,
  // which gives 20.
  EXPECT_EQ(MixChannel(slowLoop, 8), (std::vector<float>{10, 15, 20, 25, 30, 20, 10, 15}));

  // A rate far above the sound's length still wraps inside it.
  Voice racing = PlayingVoice(source, 7 * kOut);
  racing.loop = true;
  // Each step is 7 frames in a sound of 3, so the positions 0, 7 and 14 wrap to 0, 1 and 2.
  EXPECT_EQ(MixChannel(racing, 3), (std::vector<float>{10, 20, 30}));
}

TEST(AudioMixer, NothingMixesForStoppedVoicesOrAZeroOutputRate) {
  const std::vector<std::int16_t> data(4, 1000);
  PcmSource source(data.data(), data.size(), 1);
  Voice voice = PlayingVoice(source);
  std::vector<float> accum(8, 0.0f);
  MixVoice(voice, accum.data(), 4, 0, 1.0f);
  voice.playing = false;
  MixVoice(voice, accum.data(), 4, kOut, 1.0f);
  EXPECT_EQ(accum, std::vector<float>(8, 0.0f));
  PcmSource empty(nullptr, 0, 1);
  Voice none = PlayingVoice(empty);
  // An empty source has no frame to give, so the voice is stopped at the first mix.
  MixVoice(none, accum.data(), 4, kOut, 1.0f);
  EXPECT_FALSE(none.playing);
}

TEST(AudioMixer, OutputIsRoundedAndClampedTo16Bits) {
  // Rounding is to the nearest integer, not towards zero: -0.6 becomes -1 and 1.5 becomes 2.
  const float in[] = {40000.0f, -40000.0f, 32767.4f, -32768.0f, 0.4f, -0.6f, 1.5f, 123.0f};
  std::int16_t out[8];
  ClampToS16(in, out, 8);
  const std::int16_t expected[] = {32767, -32768, 32767, -32768, 0, -1, 2, 123};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], expected[i]) << i;
}

}  // namespace
