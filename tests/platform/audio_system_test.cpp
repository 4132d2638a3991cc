/*
 * Checks the audio library through its table of functions, comparing mixed output with exact
 * sample values worked out by hand. Sounds are built in memory as WAV bytes, loaded as samples or
 * streams, started on channels, and then pulled out frame by frame by calling the mixer directly,
 * so with the no-sound device results do not depend on timing. The library is one state for the
 * whole process: a second BASS_Init is refused until BASS_Free, so a test that leaves a device
 * open breaks the next one. The fixture opens and frees the silent device around its tests, while
 * the AudioDevice tests open devices themselves and also depend on SDL's audio having been shut
 * down before them.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <thread>

#include "platform/audio/audio_api.h"
#include "platform/clock.h"
#include "tests/platform/audio_test_sounds.h"

namespace {

using audio_test::Constant;
using audio_test::MakeWav;
using audio_test::Ramp;
using platform::AudioSystem;
using platform::BASS_CHANNELINFO;
using platform::BASS_SAMPLE;
using platform::DWORD;

const platform::AudioApi& Api() { return platform::BuiltInAudioApi(); }

// What the mixer would play next, as stereo 16-bit pairs.
std::vector<std::int16_t> Mix(std::size_t frames) {
  // Filled with 1 rather than 0, so an expected silence also proves that the mixer wrote zeros
  // over the whole buffer.
  std::vector<std::int16_t> out(frames * 2, 1);
  AudioSystem::Instance().Mix(out.data(), frames);
  return out;
}

std::vector<std::int16_t> Left(const std::vector<std::int16_t>& stereo) {
  std::vector<std::int16_t> out;
  for (std::size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
  return out;
}

// Many callers pass a temporary string that is gone once Load returns, so a sample has to play
// without the caller's bytes. The default flag lets a further playback take over a channel when
// all max of them are in use.
platform::HSAMPLE Load(const std::string& file, DWORD max = 4, DWORD flags = platform::BASS_SAMPLE_OVER_VOL) {
  return Api().BASS_SampleLoad(1, file.data(), 0, static_cast<DWORD>(file.size()), max, flags);
}

platform::HCHANNEL Play(platform::HSAMPLE sample, int volume = -1) {
  platform::HCHANNEL channel = Api().BASS_SampleGetChannel(sample, 0);
  // The volume is set between taking the channel and starting it, so the first mixed frame already
  // has it. With the default of -1 the channel keeps the volume it came with.
  if (volume >= 0) Api().BASS_ChannelSetAttributes(channel, platform::kKeepFrequency, volume, platform::kKeepPan);
  Api().BASS_ChannelPlay(channel, 1);
  return channel;
}

// The no-sound device: everything loads and plays, and the test mixes by hand.
class AudioSystemTest : public ::testing::Test {
 protected:
  // A failed ASSERT here makes gtest skip the test body, so no test runs against a closed library.
  void SetUp() override { ASSERT_TRUE(Api().BASS_Init(0, 44100, 0, nullptr, nullptr)); }
  // Tests leave samples and channels behind; this call is what clears them before the next test.
  void TearDown() override { Api().BASS_Free(); }
};

TEST(AudioDevice, DummyDriverCountsAsNoDeviceAndOnlyTheSilentDeviceOpens) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(Api().BASS_GetVersion() >> 16, 0x0203u);
  EXPECT_FALSE(Api().BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(Api().BASS_Init(7, 44100, 0, nullptr, nullptr));
  EXPECT_FALSE(Api().BASS_Init(0, 100, 0, nullptr, nullptr));
  // Nothing works before initialisation.
  const std::string wav = MakeWav(44100, 1, Constant(16, 1, 1000));
  EXPECT_EQ(Load(wav), 0u);
  EXPECT_EQ(Api().BASS_SampleCreate(64, 44100, 1, 4, 0), nullptr);

  EXPECT_TRUE(Api().BASS_Init(0, 44100, 0, nullptr, nullptr));
  // Opening twice is refused, and the refusal leaves the first opening in place, as the successful
  // free after it shows.
  EXPECT_FALSE(Api().BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(Api().BASS_Free());
  EXPECT_FALSE(Api().BASS_Free());

  // The silent table opens the no-sound device whatever is asked for.
  EXPECT_TRUE(platform::SilentAudioApi().BASS_Init(-1, 44100, 0, nullptr, nullptr));
  // The device opened through the silent table is freed through the built-in one: both work on the
  // same state.
  EXPECT_TRUE(Api().BASS_Free());
}

// Quitting SDL's audio waits for its device threads (100 ms with ALSA): a failed open leaves
// it to the library's own end, and the no-sound device that follows needs no second start.
TEST(AudioDevice, AFailedOpenLeavesSdlAudioToFree) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Holds only if the tests before this one in the same process freed SDL's audio; otherwise the
  // later checks would say nothing about the failed open.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_FALSE(Api().BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_FALSE(Api().BASS_Init(-1, 44100, 0, nullptr, nullptr));
  EXPECT_TRUE(Api().BASS_Init(0, 44100, 0, nullptr, nullptr));
  EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  EXPECT_TRUE(Api().BASS_Free());
  // Freeing the silent device also ends the SDL audio that the failed opens had started.
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// SDL's disk driver is a real device that writes what it plays to a file.
TEST(AudioDevice, RealDevicePlaysWhatTheMixerMakes) {
  test_support::TempDir dir;
  const std::string output = dir.File("out.raw");
  // SDL chooses its driver when its audio starts, so both variables have to be set before
  // BASS_Init.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  const bool opened = Api().BASS_Init(-1, 44100, 0, nullptr, nullptr);
  // Put back before the ASSERT, because a failure there returns at once and would leave the disk
  // driver chosen for later tests.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ASSERT_TRUE(opened);
  const std::string wav = MakeWav(44100, 1, Constant(4410, 1, 1000));
  platform::HSAMPLE sample = Load(wav);
  Play(sample);
  // Waits at most 200 * 10 ms for 44100 * 4 / 5 = 35280 bytes, which is 0.2 s of stereo 16-bit
  // output and twice the length of the 4410-frame sound.
  for (int i = 0; i < 200 && dir.Read("out.raw").size() < 44100 * 4 / 5; ++i) platform::Sleep(10);
  EXPECT_TRUE(Api().BASS_Free());

  const std::string bytes = dir.Read("out.raw");
  std::size_t loud = 0;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    // The bytes go through unsigned char because a negative char would spread its sign over the
    // high byte: 1000 is E8 03, and a sign-extended E8 would turn the result into 0xFFE8.
    auto value = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                           static_cast<unsigned char>(bytes[i + 1]) << 8);
    ASSERT_TRUE(value == 0 || value == 1000) << value;
    loud += value == 1000;
  }
  // The mono sound reaches both sides, so each of its 4410 frames gives two loud values. Fewer
  // would mean a lost part, more a repeated one.
  EXPECT_EQ(loud, 4410u * 2);
}

TEST_F(AudioSystemTest, WavLoadsAsASampleWithItsFormat) {
  const std::string mono = MakeWav(22050, 1, Ramp(100, 7));
  platform::HSAMPLE sample = Load(mono);
  ASSERT_NE(sample, 0u);
  BASS_SAMPLE info{};
  ASSERT_TRUE(Api().BASS_SampleGetInfo(sample, &info));
  EXPECT_EQ(info.freq, 22050u);
  EXPECT_EQ(info.volume, 100u);
  EXPECT_EQ(info.pan, 0);
  // Length is in bytes of 16-bit samples: 100 mono frames give 200, and the 10 stereo frames below
  // give 10 * 2 * 2 = 40.
  EXPECT_EQ(info.length, 200u);
  EXPECT_EQ(info.max, 4u);
  // The loader adds the mono flag to the caller's flags; the stereo sound below, loaded with 0,
  // reports 0.
  EXPECT_EQ(info.flags, platform::BASS_SAMPLE_OVER_VOL | platform::BASS_SAMPLE_MONO);

  const std::string stereo = MakeWav(48000, 2, Constant(10, 2, 5));
  platform::HSAMPLE second = Load(stereo, 1, 0);
  ASSERT_TRUE(Api().BASS_SampleGetInfo(second, &info));
  EXPECT_EQ(info.freq, 48000u);
  EXPECT_EQ(info.length, 40u);
  EXPECT_EQ(info.flags, 0u);
  EXPECT_NE(second, sample);
}

TEST_F(AudioSystemTest, UnreadableOrUnsuitableBytesLoadNothing) {
  const std::string garbage(300, 'x');
  const std::string tail = "RIFF";
  std::string truncated = MakeWav(44100, 1, Constant(100, 1, 9));  // cut inside the header
  // MakeWav's header is 44 bytes and its format fields end at byte 36, so a cut at 30 falls in the
  // middle of them.
  truncated.resize(30);
  const std::string tooManyChannels = MakeWav(44100, 3, Constant(10, 3, 1));
  const std::string slowRate = MakeWav(500, 1, Constant(10, 1, 1));
  const std::string empty = MakeWav(44100, 1, {});
  for (const std::string* bytes : std::initializer_list<const std::string*>{&garbage, &tail, &truncated, &tooManyChannels, &slowRate, &empty}) {
    EXPECT_EQ(Load(*bytes), 0u);
    EXPECT_EQ(Api().BASS_StreamCreateFile(1, bytes->data(), 0, static_cast<DWORD>(bytes->size()), 0), 0u);
  }
  const std::string wav = MakeWav(44100, 1, Constant(16, 1, 1000));
  // These bytes load when the first argument is 1; the refusal comes from the 0 alone.
  EXPECT_EQ(Api().BASS_SampleLoad(0, wav.data(), 0, static_cast<DWORD>(wav.size()), 4, 0), 0u);
  EXPECT_EQ(Load(wav, 0), 0u);
  EXPECT_EQ(Api().BASS_SampleLoad(1, nullptr, 0, 10, 4, 0), 0u);
}

TEST_F(AudioSystemTest, PlayingSampleIsMixedUntilItEnds) {
  platform::HSAMPLE sample = Load(MakeWav(44100, 1, Ramp(6, 100)));
  platform::HCHANNEL channel = Play(sample);
  ASSERT_NE(channel, 0u);
  std::vector<std::int16_t> out = Mix(8);
  EXPECT_EQ(out, (std::vector<std::int16_t>{0, 0, 100, 100, 200, 200, 300, 300, 400, 400, 500, 500, 0, 0, 0, 0}));
  // The channel has ended but its handle stays valid, which is why the same handle can be started
  // again below.
  EXPECT_EQ(Mix(2), std::vector<std::int16_t>(4, 0));
  // Played again from the start.
  ASSERT_TRUE(Api().BASS_ChannelPlay(channel, 1));
  EXPECT_EQ(Left(Mix(3)), (std::vector<std::int16_t>{0, 100, 200}));
}

TEST_F(AudioSystemTest, AtMostMaxPlaybacksAndTheQuietestGivesWay) {
  platform::HSAMPLE sample = Load(MakeWav(44100, 1, Constant(1000, 1, 1000)));
  platform::HCHANNEL first = Play(sample, 100);
  platform::HCHANNEL quiet = Play(sample, 50);
  Play(sample, 100);
  Play(sample, 100);
  // Volume is a percentage and channels add up: 1000 + 500 + 1000 + 1000.
  EXPECT_EQ(Left(Mix(1))[0], 3500);

  // The sample already has its four playbacks, so the one at volume 50 gives way. Play sets the
  // volume of 10 after it has the channel, so the newcomer's own volume plays no part in the
  // choice. The sum becomes 3 * 1000 + 100 = 3100.
  platform::HCHANNEL fifth = Play(sample, 10);
  ASSERT_NE(fifth, 0u);
  EXPECT_EQ(Left(Mix(1))[0], 3100);
  // The channel that gave way is gone; the others are still there.
  EXPECT_FALSE(Api().BASS_ChannelPlay(quiet, 1));
  EXPECT_TRUE(Api().BASS_ChannelSetAttributes(first, platform::kKeepFrequency, 0, platform::kKeepPan));
  // With the first channel at volume 0 two full ones and the fifth remain: 2 * 1000 + 100.
  EXPECT_EQ(Left(Mix(1))[0], 2100);

  // Without the take-over flag, or asking for a channel not in use, a full sample refuses.
  platform::HSAMPLE strict = Load(MakeWav(44100, 1, Constant(1000, 1, 1)), 2, 0);
  EXPECT_NE(Play(strict), 0u);
  EXPECT_NE(Play(strict), 0u);
  EXPECT_EQ(Api().BASS_SampleGetChannel(strict, 0), 0u);
  // The sample has the take-over flag, yet a 1 as second argument asks for an unused channel, and
  // all four are taken.
  EXPECT_EQ(Api().BASS_SampleGetChannel(sample, 1), 0u);
}

TEST_F(AudioSystemTest, FreeingAPlayingSampleSilencesItsChannels) {
  platform::HSAMPLE sample = Load(MakeWav(44100, 1, Constant(1000, 1, 700)));
  platform::HSAMPLE other = Load(MakeWav(44100, 1, Constant(1000, 1, 20)));
  platform::HCHANNEL channel = Play(sample);
  Play(sample);
  Play(other);
  // Two playbacks of 700 and one of 20; after the free the 20 alone must be left.
  EXPECT_EQ(Left(Mix(1))[0], 1420);
  EXPECT_TRUE(Api().BASS_SampleFree(sample));
  EXPECT_EQ(Left(Mix(1))[0], 20);
  EXPECT_FALSE(Api().BASS_ChannelPlay(channel, 1));
  EXPECT_FALSE(Api().BASS_SampleFree(sample));
  BASS_SAMPLE info{};
  EXPECT_FALSE(Api().BASS_SampleGetInfo(sample, &info));
}

TEST_F(AudioSystemTest, FreeWhilePlayingIsSafeAgainstTheMixingThread) {
  // 4096 frames last for eight calls of 512, so a sound is normally still playing when it is
  // freed.
  const std::string wav = MakeWav(44100, 2, Constant(4096, 2, 300));
  std::atomic<bool> done{false};
  std::thread device([&] {
    std::vector<std::int16_t> out(512 * 2);
    while (!done) AudioSystem::Instance().Mix(out.data(), 512);
  });
  // Nothing waits between starting and freeing, so over 200 rounds a free can fall at many points
  // of a running Mix. The checks in this loop must stay EXPECT: an early return would destroy a
  // thread that was not joined, which ends the whole program.
  for (int i = 0; i < 200; ++i) {
    platform::HSAMPLE sample = Load(wav);
    Play(sample);
    Play(sample);
    platform::HSTREAM stream = Api().BASS_StreamCreateFile(1, wav.data(), 0, static_cast<DWORD>(wav.size()), 0);
    Api().BASS_ChannelPlay(stream, 1);
    EXPECT_TRUE(Api().BASS_SampleFree(sample));
    EXPECT_TRUE(Api().BASS_StreamFree(stream));
  }
  done = true;
  device.join();
  // Mixed after the join, so no other thread takes frames, and silence shows that no freed sound
  // is left in the mix.
  EXPECT_EQ(Mix(4), std::vector<std::int16_t>(8, 0));
}

// Arguments for BASS_ChannelSetAttributes and the first four frames they must give on either side.
struct AttributeCase {
  int frequency;
  int volume;
  int pan;
  std::vector<std::int16_t> left;
  std::vector<std::int16_t> right;
};

TEST_F(AudioSystemTest, ChannelAttributesSetRateVolumeAndPan) {
  platform::HSAMPLE sample = Load(MakeWav(44100, 1, Ramp(64, 100)));
  // At 88200 the 44100 Hz ramp is read two frames at a time, and at 22050 the odd outputs are
  // midpoints such as 50. A frequency of 0 means the sound's own. Pan lowers the far side: 50
  // leaves the right full and halves the left. Values out of range are clamped, so 500 and -500
  // act as 100 and -100.
  const AttributeCase cases[] = {
      {88200, 100, 0, {0, 200, 400, 600}, {0, 200, 400, 600}},
      {22050, 100, 0, {0, 50, 100, 150}, {0, 50, 100, 150}},
      {0, 50, 0, {0, 50, 100, 150}, {0, 50, 100, 150}},
      {44100, 100, -100, {0, 100, 200, 300}, {0, 0, 0, 0}},
      {44100, 100, 50, {0, 50, 100, 150}, {0, 100, 200, 300}},
      {44100, 500, -500, {0, 100, 200, 300}, {0, 0, 0, 0}},
      {platform::kKeepFrequency, platform::kKeepVolume, platform::kKeepPan, {0, 100, 200, 300}, {0, 100, 200, 300}},
  };
  for (const AttributeCase& c : cases) {
    platform::HCHANNEL channel = Api().BASS_SampleGetChannel(sample, 0);
    ASSERT_TRUE(Api().BASS_ChannelSetAttributes(channel, c.frequency, c.volume, c.pan));
    ASSERT_TRUE(Api().BASS_ChannelPlay(channel, 1));
    std::vector<std::int16_t> out = Mix(4);
    std::vector<std::int16_t> right;
    for (std::size_t i = 1; i < out.size(); i += 2) right.push_back(out[i]);
    EXPECT_EQ(Left(out), c.left) << c.frequency << " " << c.volume << " " << c.pan;
    EXPECT_EQ(right, c.right) << c.frequency << " " << c.volume << " " << c.pan;
    // Only 4 of the 64 frames have been mixed, so without this the rest would be added to the next
    // case's output.
    Api().BASS_Stop();
  }
  // 0 brings back the sound's own frequency after a change.
  platform::HCHANNEL channel = Api().BASS_SampleGetChannel(sample, 0);
  Api().BASS_ChannelSetAttributes(channel, 88200, -1, -101);
  Api().BASS_ChannelSetAttributes(channel, 0, -1, -101);
  Api().BASS_ChannelPlay(channel, 1);
  EXPECT_EQ(Left(Mix(3)), (std::vector<std::int16_t>{0, 100, 200}));
}

TEST_F(AudioSystemTest, LoopFlagAndGlobalVolume) {
  platform::HSAMPLE sample = Load(MakeWav(44100, 1, Ramp(3, 100)));
  platform::HCHANNEL channel = Api().BASS_SampleGetChannel(sample, 0);
  ASSERT_TRUE(Api().BASS_ChannelSetFlags(channel, platform::BASS_SAMPLE_LOOP));
  Api().BASS_ChannelPlay(channel, 1);
  EXPECT_EQ(Left(Mix(7)), (std::vector<std::int16_t>{0, 100, 200, 0, 100, 200, 0}));
  ASSERT_TRUE(Api().BASS_SetConfig(platform::BASS_CONFIG_GVOL_SAMPLE, 50));
  // Seven frames of a three-frame loop stop after its first frame, so the next two are 100 and
  // 200, here at half volume.
  EXPECT_EQ(Left(Mix(2)), (std::vector<std::int16_t>{50, 100}));
  EXPECT_FALSE(Api().BASS_SetConfig(6, 100));
  Api().BASS_ChannelSetFlags(channel, 0);
  Api().BASS_SetConfig(platform::BASS_CONFIG_GVOL_SAMPLE, 100);
  // The two frames before this ended exactly at the end of the sound. The jump back to the start
  // is made only when another frame is needed, so clearing the loop flag at this point ends the
  // playback instead of giving 0, 100, 200.
  EXPECT_EQ(Left(Mix(3)), (std::vector<std::int16_t>{0, 0, 0}));
  EXPECT_TRUE(Api().BASS_Stop());
}

TEST_F(AudioSystemTest, DecodingStreamGivesItsFramesAndNeverPlays) {
  const std::vector<std::int16_t> frames = Ramp(5000, 3);
  const std::string wav = MakeWav(32000, 1, frames);
  platform::HSTREAM stream = Api().BASS_StreamCreateFile(1, wav.data(), 0, static_cast<DWORD>(wav.size()),
                                                         platform::BASS_STREAM_DECODE);
  ASSERT_NE(stream, 0u);
  BASS_CHANNELINFO info{};
  ASSERT_TRUE(Api().BASS_ChannelGetInfo(stream, &info));
  EXPECT_EQ(info.freq, 32000u);
  EXPECT_EQ(info.chans, 1u);
  EXPECT_EQ(info.flags, platform::BASS_STREAM_DECODE | platform::BASS_SAMPLE_MONO);
  EXPECT_EQ(Api().BASS_ChannelGetLength(stream), 10000u);
  EXPECT_FALSE(Api().BASS_ChannelPlay(stream, 1));

  // -1 does not occur in the ramp, so out[5000] shows whether anything was written past the last
  // frame.
  std::vector<std::int16_t> out(6000, -1);
  EXPECT_EQ(Api().BASS_ChannelGetData(stream, out.data(), 3), 2u);  // whole frames only
  // Decoding goes on where the last call stopped: 10000 bytes less the 2 already given.
  EXPECT_EQ(Api().BASS_ChannelGetData(stream, out.data() + 1, 12000), 9998u);
  EXPECT_EQ(std::vector<std::int16_t>(out.begin(), out.begin() + 5000), frames);
  EXPECT_EQ(out[5000], -1);
  EXPECT_EQ(Api().BASS_ChannelGetData(stream, out.data(), 100), 0u);
  EXPECT_TRUE(Api().BASS_StreamFree(stream));
  // A freed handle answers with all bits set, which a caller can tell from the 0 that marks the
  // end of the data.
  EXPECT_EQ(Api().BASS_ChannelGetData(stream, out.data(), 100), ~DWORD{0});
  EXPECT_FALSE(Api().BASS_StreamFree(stream));
}

TEST_F(AudioSystemTest, PlayingStreamDecodesAcrossItsWindowAndLoops) {
  // The last value is 9999 * 3 = 29997, just below where Ramp wraps, so neighbouring frames differ
  // by 3 and midpoints are easy to predict.
  const std::vector<std::int16_t> frames = Ramp(10000, 3);
  const std::string wav = MakeWav(22050, 1, frames);
  platform::HSTREAM stream = Api().BASS_StreamCreateFile(1, wav.data(), 0, static_cast<DWORD>(wav.size()),
                                                         platform::BASS_SAMPLE_LOOP);
  ASSERT_NE(stream, 0u);
  ASSERT_TRUE(Api().BASS_ChannelPlay(stream, 1));
  // Half the output rate: every source frame, then the midpoint to the next.
  std::vector<std::int16_t> left = Left(Mix(20000));
  // Stops one frame early because the midpoint after the last frame depends on how the loop joins
  // its end to its start.
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) {
    ASSERT_EQ(left[2 * i], frames[i]) << i;
    ASSERT_NEAR(left[2 * i + 1], (frames[i] + frames[i + 1]) / 2.0, 0.5) << i;
  }
  // The 20000 frames above used up one whole pass, so this is the start again: 0, 1.5, 3, 4.5.
  EXPECT_EQ(Left(Mix(4)), (std::vector<std::int16_t>{0, 2, 3, 4}));  // halves round to even
  ASSERT_TRUE(Api().BASS_ChannelSetFlags(stream, 0));
  // Four output frames used two source frames, so 19996 are left and this call runs past the end.
  Mix(20000);
  EXPECT_EQ(Mix(2), std::vector<std::int16_t>(4, 0));
}

TEST_F(AudioSystemTest, CreatedSampleHoldsWhatTheCallerWrote) {
  EXPECT_EQ(Api().BASS_SampleCreateDone(), 0u);
  EXPECT_EQ(Api().BASS_SampleCreate(0, 44100, 1, 4, 0), nullptr);
  EXPECT_EQ(Api().BASS_SampleCreate(AudioSystem::kMaxSampleBytes + 1, 44100, 1, 4, 0), nullptr);
  EXPECT_EQ(Api().BASS_SampleCreate(64, 44100, 3, 4, 0), nullptr);
  EXPECT_EQ(Api().BASS_SampleCreate(64, 0, 1, 4, 0), nullptr);
  EXPECT_EQ(Api().BASS_SampleCreate(64, 44100, 1, 0, 0), nullptr);

  // An odd length still has room for every byte.
  auto* data = static_cast<std::int16_t*>(Api().BASS_SampleCreate(9, 44100, 2, 4, 0));
  ASSERT_NE(data, nullptr);
  const std::int16_t frames[] = {1, 2, 3, 4};
  std::memcpy(data, frames, sizeof frames);
  reinterpret_cast<unsigned char*>(data)[8] = 0x7F;
  platform::HSAMPLE sample = Api().BASS_SampleCreateDone();
  ASSERT_NE(sample, 0u);
  // The first call took the pending sample, so a second finds none.
  EXPECT_EQ(Api().BASS_SampleCreateDone(), 0u);
  BASS_SAMPLE info{};
  ASSERT_TRUE(Api().BASS_SampleGetInfo(sample, &info));
  EXPECT_EQ(info.length, 8u);
  Play(sample);
  EXPECT_EQ(Mix(3), (std::vector<std::int16_t>{1, 2, 3, 4, 0, 0}));
}

// A lossless format must come back bit for bit; for the others only length and loudness are
// checked.
struct FormatCase {
  const char* name;
  int format;
  bool lossless;
};

// Each format goes through libsndfile's writer and comes back through a sample and a stream.
TEST_F(AudioSystemTest, OggFlacAndMp3DecodeFromMemory) {
  const int rate = 44100;
  std::vector<std::int16_t> tone(rate / 2);
  // A square wave that changes sign every 50 frames, 441 Hz at this rate. Its level is 8000
  // throughout, which makes the energy check below simple.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(((i / 50) % 2 ? 1 : -1) * 8000);
  const FormatCase cases[] = {
      {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
      {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = audio_test::EncodeWithSndfile(c.format, rate, 1, tone);
    if (file.empty()) {
      ADD_FAILURE() << "libsndfile cannot write " << c.name;
      continue;
    }
    platform::HSAMPLE sample = Load(file);
    ASSERT_NE(sample, 0u);
    BASS_SAMPLE info{};
    ASSERT_TRUE(Api().BASS_SampleGetInfo(sample, &info));
    EXPECT_EQ(info.freq, 44100u);
    // Lossy coders add some padding.
    EXPECT_GE(info.length, tone.size() * 2 - (c.lossless ? 0 : 2048));
    // The tone is 44100 bytes, so a lossy file may decode to between 42052 and 52292.
    EXPECT_LE(info.length, tone.size() * 2 + (c.lossless ? 0 : 8192));

    platform::HSTREAM stream = Api().BASS_StreamCreateFile(1, file.data(), 0, static_cast<DWORD>(file.size()),
                                                           platform::BASS_STREAM_DECODE);
    ASSERT_NE(stream, 0u);
    // The extra room lets padding or surplus frames show up; a buffer of the tone's size would cut
    // them off and hide them from the comparison.
    std::vector<std::int16_t> decoded(tone.size() + 8192);
    DWORD bytes = Api().BASS_ChannelGetData(stream, decoded.data(), static_cast<DWORD>(decoded.size() * 2));
    decoded.resize(bytes / 2);
    if (c.lossless) {
      EXPECT_EQ(decoded, tone);
    } else {
      double energy = 0;
      for (std::int16_t s : decoded) energy += static_cast<double>(s) * s;
      // The mean square of the tone is 8000 squared, so this asks for at least half its level and
      // fails on silence or badly weakened sound.
      EXPECT_GT(energy / static_cast<double>(decoded.size()), 4000.0 * 4000.0);
    }
    Api().BASS_StreamFree(stream);
    Api().BASS_SampleFree(sample);
  }
}

}  // namespace
