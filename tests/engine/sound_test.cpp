/*
 * Runs the engine's sound calls against a table of library entry points in which six entries note
 * their arguments in one global record and then pass the call to a base table. SetUp installs a
 * loader that hands this table to the engine; a test changes the table or the base before
 * SoundInit and reads the record afterwards. What is heard is checked by pulling frames out of the
 * audio system. A second fixture sets the loader back to null and works with the module file in
 * the program folder.
 */
#include "engine/sound.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/audio_system.h"
#include "platform/clock.h"
#include "tests/engine/file_test_log.h"
#include "tests/platform/audio_test_sounds.h"
#include "tests/support/program_modules.h"
#include "tests/support/temp_dir.h"

namespace {

using audio_test::Constant;
using audio_test::MakeWav;
using audio_test::Ramp;
using platform::AudioApi;
using platform::DWORD;

// What the engine asked of the library.
struct Record {
  // Names the loader was asked for, oldest first. TestLoader notes a name before it answers, so
  // failed loads are listed too.
  std::vector<std::string> modules;
  std::vector<int> inits;
  std::vector<DWORD> configs;
  // No test expects -2 in these three, so a call that did not come can't be taken for one that set
  // 0.
  int frequency = -2;
  int volume = -2;
  int pan = -2;
  // All bits set, because the usual expected value is 0 and must come from a real call.
  DWORD flags = ~DWORD{0};
  std::vector<DWORD> streamFlags;
  std::vector<HSTREAM> freedStreams;
  // A bare pointer to the latest stream's bytes, not a copy. RecordStreamFree reads through it.
  const void* streamBytes = nullptr;
  bool bytesAliveAtFree = false;
};

// Replaced in SetUp, and once more per round in the test that decodes in a loop.
Record g_record;
bool g_loadFails = false;
AudioApi g_base;   // the table the recording entries pass on to
AudioApi g_table;  // the table the engine gets

int RecordInit(int device, DWORD freq, DWORD flags, platform::HWND window, const void* clsid) {
  g_record.inits.push_back(device);
  return g_base.BASS_Init(device, freq, flags, window, clsid);
}

int RecordConfig(DWORD option, DWORD value) {
  // Packs both numbers into one: option 4 with value 100 is noted as 4100. Values have to stay
  // below 1000 for this to read back clearly.
  g_record.configs.push_back(option * 1000 + value);
  return g_base.BASS_SetConfig(option, value);
}

int RecordAttributes(DWORD channel, int freq, int volume, int pan) {
  g_record.frequency = freq;
  g_record.volume = volume;
  g_record.pan = pan;
  return g_base.BASS_ChannelSetAttributes(channel, freq, volume, pan);
}

int RecordFlags(DWORD channel, DWORD flags) {
  g_record.flags = flags;
  return g_base.BASS_ChannelSetFlags(channel, flags);
}

HSTREAM RecordStreamCreate(int mem, const void* file, DWORD offset, DWORD length, DWORD flags) {
  g_record.streamFlags.push_back(flags);
  // A later stream overwrites the pointer, so the check at freeing speaks about the stream created
  // last.
  g_record.streamBytes = file;
  return g_base.BASS_StreamCreateFile(mem, file, offset, length, flags);
}

int RecordStreamFree(HSTREAM stream) {
  g_record.freedStreams.push_back(stream);
  // Looked at before the call is passed on: the stream's bytes must still be there while the
  // library lets go of it. A WAV file starts with RIFF, so those four letters show the memory is
  // intact.
  g_record.bytesAliveAtFree = std::memcmp(g_record.streamBytes, "RIFF", 4) == 0;
  return g_base.BASS_StreamFree(stream);
}

AudioApi Recording(const AudioApi& base) {
  // Starts from a full copy, so entries that are not replaced below go straight to the base.
  AudioApi table = base;
  table.BASS_Init = RecordInit;
  table.BASS_SetConfig = RecordConfig;
  table.BASS_ChannelSetAttributes = RecordAttributes;
  table.BASS_ChannelSetFlags = RecordFlags;
  table.BASS_StreamCreateFile = RecordStreamCreate;
  table.BASS_StreamFree = RecordStreamFree;
  return table;
}

// A handle of 0 is the library's refusal. It sends the engine on to decoding the bytes through a
// stream.
HSAMPLE RefuseSample(int, const void*, DWORD, DWORD, DWORD, DWORD) { return 0; }

const AudioApi* TestLoader(const char* name) {
  g_record.modules.push_back(name);
  return g_loadFails ? nullptr : &g_table;
}

std::vector<std::int16_t> Mix(std::size_t frames) {
  // Two values a frame, left then right, so Mix(1) gives two numbers.
  std::vector<std::int16_t> out(frames * 2);
  platform::AudioSystem::Instance().Mix(out.data(), frames);
  return out;
}

// The library plays on the no-sound device, so what would be heard is mixed by hand.
class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_record = Record{};
    g_loadFails = false;
    // Rebuilds the table as well, which drops entries that an earlier test replaced.
    UseBase(platform::SilentAudioApi());
    SetSoundModuleLoader(TestLoader);
  }
  void TearDown() override {
    // Shut down first, while the table the engine was given is still the one it started with; then
    // the null loader brings back the default one.
    SoundShutdown();
    SetSoundModuleLoader(nullptr);
  }
  // Overwrites the whole of g_table. Entries a test wants to replace must be set after this call.
  static void UseBase(const AudioApi& base) {
    g_base = base;
    g_table = Recording(base);
  }
  static HSAMPLE Effect(const std::string& bytes) {
    return LoadEffect(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }

  file_test::LogCapture log_;
  test_support::TempDir dir_;
};

TEST_F(SoundTest, ModuleNameDefaultsAndALibraryThatCannotLoad) {
  struct Case {
    const char* path;
    const char* tried;
  };
  // Null and an empty path both fall back to the default name; another path is passed on as
  // written.
  const Case cases[] = {{nullptr, "BASS.DLL"}, {"", "BASS.DLL"}, {"sound/bass.dll", "sound/bass.dll"}};
  g_loadFails = true;
  for (const Case& c : cases) {
    EXPECT_EQ(SoundInit(c.path, 44100), 0);
    EXPECT_EQ(g_record.modules.back(), c.tried);
    EXPECT_TRUE(log_.Has(std::string("Can't load sound module ") + c.tried + "!")) << c.tried;
  }
  EXPECT_TRUE(g_record.inits.empty());
  // The temporary string lives until the end of the whole expression, so its bytes are valid
  // during the call.
  EXPECT_EQ(LoadEffect(MakeWav(44100, 1, Constant(8, 1, 1)).data(), 52), 0u);
}

TEST_F(SoundTest, OnlyVersion23IsTaken) {
  struct Case {
    DWORD (*version)();
    int result;
  };
  // Only the upper 16 bits count: 0x0203FFFF is taken like 0x02030000, while 0x02040000 and
  // 0x02020000 are not. A table without a version entry is refused too.
  const Case cases[] = {
      {[]() -> DWORD { return 0x02030000; }, 1}, {[]() -> DWORD { return 0x0203FFFF; }, 1},
      {[]() -> DWORD { return 0x02040000; }, 0}, {[]() -> DWORD { return 0x02020000; }, 0},
      {nullptr, 0},
  };
  for (const Case& c : cases) {
    g_table.BASS_GetVersion = c.version;
    EXPECT_EQ(SoundInit("bass.dll", 44100), c.result);
    // The result doubles as the expected number of device starts: a refused version (0) must be
    // found out before BASS_Init is called.
    EXPECT_EQ(g_record.inits.size(), static_cast<std::size_t>(c.result));
    // Without the shutdown the next SoundInit would find a loaded library and return 1 without
    // looking at the version.
    SoundShutdown();
    g_record.inits.clear();
  }
  EXPECT_TRUE(log_.Has("Incorrect sound module bass.dll version!"));
}

TEST_F(SoundTest, InitSetsTheGlobalVolumesAndASecondInitChangesNothing) {
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  // Device -1 is the library's default output.
  EXPECT_EQ(g_record.inits, std::vector<int>{-1});
  // Options 4, 5 and 6 are each set to 100, in this order, packed by RecordConfig.
  EXPECT_EQ(g_record.configs, (std::vector<DWORD>{4100, 5100, 6100}));
  // Neither the other name nor the other rate is acted on: no second load and no second device
  // start.
  EXPECT_EQ(SoundInit("other.dll", 22050), 1);
  EXPECT_EQ(g_record.modules.size(), 1u);
  EXPECT_EQ(g_record.inits.size(), 1u);
  EXPECT_FALSE(log_.Has("using no sound"));
}

TEST_F(SoundTest, WithoutADeviceTheEngineRunsSilent) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);  // SDL's dummy driver is no device
  // The silent base starts without trouble, so the built-in one is needed to make the first start
  // fail.
  UseBase(platform::BuiltInAudioApi());
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  // The default device is tried first, then device 0, which is the library's no-sound device. The
  // start as a whole still counts as a success.
  EXPECT_EQ(g_record.inits, (std::vector<int>{-1, 0}));
  EXPECT_TRUE(log_.Has("Sound system init failed, using no sound!"));
  const std::string wav = MakeWav(44100, 1, Constant(64, 1, 1000));
  // In silent mode a load answers 0 without a log line and without asking the library for a
  // stream, so callers can't take it for a broken file.
  EXPECT_EQ(Effect(wav), 0u);
  EXPECT_EQ(LoadStream(wav.data(), static_cast<std::uint32_t>(wav.size())), 0u);
  EXPECT_FALSE(log_.Has("Can't"));
  EXPECT_TRUE(g_record.streamFlags.empty());

  // A later start with a device is not silent any more.
  SoundShutdown();
  UseBase(platform::SilentAudioApi());
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  EXPECT_NE(Effect(wav), 0u);
}

TEST_F(SoundTest, NothingHappensWhileNotLoaded) {
  EXPECT_EQ(LoadEffect("x.wav", 0), 0u);
  EXPECT_EQ(LoadStream("x.ogg", 0), 0u);
  EXPECT_EQ(PlayEffectDefault(1), 0u);
  EXPECT_EQ(PlayEffect(1, 100, 0, 1.0f, 0), 0u);
  FreeEffect(1);
  FreeStream(1);
  EXPECT_TRUE(g_record.freedStreams.empty());
  // Shutting down with nothing loaded also answers 1, so TearDown can call it after a test that
  // already did.
  EXPECT_EQ(SoundShutdown(), 1);
}

TEST_F(SoundTest, EffectPlaysAtItsFrequencyTimesTheFactor) {
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  HSAMPLE effect = Effect(MakeWav(22050, 1, Constant(400, 1, 1000)));
  ASSERT_NE(effect, 0u);
  struct Case {
    float factor;
    int loop;
    int frequency;
    DWORD flags;
  };
  // The frequency is 22050 times the factor: 2.0 gives 44100 and 0.5 gives 11025. A product too
  // large for an int stops at INT_MAX; a negative one and NaN become 0.
  const Case cases[] = {
      {1.0f, 0, 22050, 0},          {2.0f, 1, 44100, platform::BASS_SAMPLE_LOOP},
      {0.5f, 0, 11025, 0},          {1e30f, 0, INT_MAX, 0},
      {-1.0f, 0, 0, 0},             {std::nanf(""), 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NE(PlayEffect(effect, 80, -30, c.factor, c.loop), 0u);
    EXPECT_EQ(g_record.frequency, c.frequency) << c.factor;
    // The looping case is followed by ones that expect 0, so the flags have to be set at each play
    // and not only when looping is wanted.
    EXPECT_EQ(g_record.flags, c.flags) << c.factor;
    EXPECT_EQ(g_record.volume, 80);
    EXPECT_EQ(g_record.pan, -30);
  }
  FreeEffect(effect);
  EXPECT_EQ(PlayEffect(effect, 100, 0, 1.0f, 0), 0u);
}

TEST_F(SoundTest, PlayedEffectsReachTheMixerFourAtATime) {
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  HSAMPLE effect = Effect(MakeWav(44100, 1, Constant(400, 1, 1000)));
  ASSERT_NE(effect, 0u);
  EXPECT_NE(PlayEffectDefault(effect), 0u);
  // A mono value of 1000 at full volume and centre pan comes out unchanged on both sides.
  EXPECT_EQ(Mix(1), (std::vector<std::int16_t>{1000, 1000}));
  // Pan 100 is fully right. With the centred playback that makes six starts, and the 400 frames
  // are far from over. The mix of 0 left and 4000 right shows four right-hand playbacks and that
  // the centred one gave way.
  for (int i = 0; i < 5; ++i) EXPECT_NE(PlayEffect(effect, 100, 100, 1.0f, 0), 0u);
  // Four playbacks at most: the fifth took the place of one of the others.
  EXPECT_EQ(Mix(1), (std::vector<std::int16_t>{0, 4000}));
  // Freeing the effect silences its running playbacks as well.
  FreeEffect(effect);
  EXPECT_EQ(Mix(1), (std::vector<std::int16_t>{0, 0}));
}

TEST_F(SoundTest, EffectFromAFileNameGoesThroughTheFileLayer) {
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  dir_.Write("pop.wav", MakeWav(44100, 2, Constant(100, 2, 250)));
  // Length 0 makes the first argument a file name; any other length makes it the address of that
  // many bytes.
  HSAMPLE effect = LoadEffect(dir_.File("pop.wav").c_str(), 0);
  ASSERT_NE(effect, 0u);
  PlayEffectDefault(effect);
  EXPECT_EQ(Mix(1), (std::vector<std::int16_t>{250, 250}));
  EXPECT_EQ(LoadEffect(dir_.File("missing.wav").c_str(), 0), 0u);
  EXPECT_EQ(LoadEffect(nullptr, 0), 0u);
}

// When the library refuses the bytes as a sample, they are decoded into one: the whole sound
// in its own channel count.
TEST_F(SoundTest, UnacceptedSampleIsDecodedThroughAStream) {
  struct Case {
    int channels;
    bool missingEntry;
  };
  // The two ways of not taking a sample: the entry answers 0, or the table has no such entry.
  for (Case c : {Case{1, false}, Case{2, false}, Case{1, true}}) {
    g_table.BASS_SampleLoad = c.missingEntry ? nullptr : RefuseSample;
    ASSERT_EQ(SoundInit(nullptr, 44100), 1);
    std::vector<std::int16_t> frames = Ramp(300 * static_cast<std::size_t>(c.channels), 11);
    HSAMPLE effect = Effect(MakeWav(44100, c.channels, frames));
    ASSERT_NE(effect, 0u) << c.channels;
    ASSERT_EQ(g_record.streamFlags.size(), 1u);
    EXPECT_EQ(g_record.streamFlags[0], platform::BASS_STREAM_DECODE);
    EXPECT_EQ(g_record.freedStreams.size(), 1u);
    platform::BASS_SAMPLE info{};
    ASSERT_TRUE(g_base.BASS_SampleGetInfo(effect, &info));
    // The length is in bytes: 300 stereo frames are 600 values of two bytes, so 1200.
    EXPECT_EQ(info.length, frames.size() * 2);
    EXPECT_EQ(info.max, 4u);
    EXPECT_TRUE(info.flags & platform::BASS_SAMPLE_OVER_VOL);

    PlayEffectDefault(effect);
    std::vector<std::int16_t> out = Mix(300);
    for (std::size_t i = 0; i < 300; ++i) {
      // The mix is stereo while the source may be mono, so left values are compared. For frame 5,
      // out[10] is held against frames[5] in mono and frames[10] in stereo.
      ASSERT_EQ(out[2 * i], frames[i * static_cast<std::size_t>(c.channels)]) << c.channels << " " << i;
    }
    SoundShutdown();
    // The stream counts above expect exactly one entry a round, and the replaced BASS_SampleLoad
    // must go before the next case.
    g_record = Record{};
    UseBase(platform::SilentAudioApi());
  }
}

TEST_F(SoundTest, DecodingFailuresAreLoggedAndLeaveNothing) {
  const std::string wav = MakeWav(44100, 1, Constant(20, 1, 5));
  dir_.Write("hit.wav", wav);
  const std::string file = dir_.File("hit.wav");
  g_table.BASS_SampleLoad = RefuseSample;
  g_table.BASS_SampleCreate = [](DWORD, DWORD, DWORD, DWORD, DWORD) -> void* { return nullptr; };
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  EXPECT_EQ(Effect(wav), 0u);
  EXPECT_TRUE(log_.Has("Can't create sound effect: Not enough memory!"));
  // The decoding stream is released even though no sample could be created.
  EXPECT_EQ(g_record.freedStreams.size(), 1u);

  // With creation working again, decoding runs to its last step, and that one now refuses.
  g_table.BASS_SampleCreate = g_base.BASS_SampleCreate;
  g_table.BASS_SampleCreateDone = []() -> HSAMPLE { return 0; };
  SoundShutdown();
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  EXPECT_EQ(Effect(wav), 0u);
  EXPECT_TRUE(log_.Has("Can't load effect! memory size = " + std::to_string(wav.size())));
  EXPECT_EQ(LoadEffect(file.c_str(), 0), 0u);
  EXPECT_TRUE(log_.Has("Can't load effect! filename = " + file));
  // One stream from the memory failure and two from the loads just above, all released.
  EXPECT_EQ(g_record.freedStreams.size(), 3u);

  // Bytes nothing can decode fail without a line.
  const std::string before = log_.Text();
  EXPECT_EQ(Effect(std::string(100, 'z')), 0u);
  EXPECT_EQ(log_.Text(), before);
}

TEST_F(SoundTest, StreamsKeepAFilesBytesUntilTheyAreFreed) {
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  const std::string wav = MakeWav(44100, 1, Constant(500, 1, 30));
  dir_.Write("music.wav", wav);

  HSTREAM fromMemory = LoadStream(wav.data(), static_cast<std::uint32_t>(wav.size()));
  ASSERT_NE(fromMemory, 0u);
  // A stream from memory plays from the caller's own bytes, so the caller has to keep them until
  // FreeStream.
  EXPECT_EQ(g_record.streamBytes, wav.data());
  EXPECT_EQ(g_record.streamFlags.back(), 0u);
  FreeStream(fromMemory);
  EXPECT_EQ(g_record.freedStreams, std::vector<HSTREAM>{fromMemory});

  HSTREAM first = LoadStream(dir_.File("music.wav").c_str(), 0);
  HSTREAM second = LoadStream(dir_.File("music.wav").c_str(), 0);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(g_record.streamBytes, wav.data());
  // Freeing the memory stream has already set this to true. The second stream is freed next
  // because the noted pointer belongs to the stream created last.
  g_record.bytesAliveAtFree = false;
  FreeStream(second);
  EXPECT_TRUE(g_record.bytesAliveAtFree);
  // The other file stream stays with its bytes until shut-down.
  EXPECT_EQ(g_record.freedStreams.back(), second);
  EXPECT_EQ(LoadStream(dir_.File("missing.ogg").c_str(), 0), 0u);
}

TEST_F(SoundTest, StreamTheLibraryRefusesIsLogged) {
  ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  const std::string bytes(64, 'q');
  dir_.Write("noise.ogg", bytes);
  EXPECT_EQ(LoadStream(bytes.data(), 64), 0u);
  EXPECT_TRUE(log_.Has("Can't load stream! memory size = 64"));
  const std::string file = dir_.File("noise.ogg");
  EXPECT_EQ(LoadStream(file.c_str(), 0), 0u);
  EXPECT_TRUE(log_.Has("Can't load stream! filename = " + file));
}

// The library as the program has it: the module file, its entry points bound by name.
class SoundModuleTest : public ::testing::Test {
 protected:
  void SetUp() override { SetSoundModuleLoader(nullptr); }
  void TearDown() override {
    SoundShutdown();
    // The environment belongs to the whole process, so the disk driver one test chooses must not
    // stay for the next.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  static std::string Library() { return test_support::ProgramDir() + "/bass.dll"; }
  static std::string Wav() { return MakeWav(44100, 1, Constant(4410, 1, 1000)); }
  static HSAMPLE Effect(const std::string& bytes) {
    return LoadEffect(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  }

  file_test::LogCapture log_;
  test_support::TempDir dir_;
};

TEST_F(SoundModuleTest, AMissingLibraryOrOneOfAnotherVersionIsRefusedByName) {
  struct Case {
    std::string path;
    std::string line;
  };
  const std::string missing = dir_.File("bass.dll");
  const Case cases[] = {
      {missing, "Can't load sound module " + missing + "!"},
      {SH_TEST_OTHER_SOUND_LIBRARY, std::string("Incorrect sound module ") + SH_TEST_OTHER_SOUND_LIBRARY + " version!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SoundInit(c.path.c_str(), 44100), 0) << c.path;
    EXPECT_TRUE(log_.Has(c.line)) << log_.Text();
    EXPECT_EQ(Effect(Wav()), 0u);
  }
  // Nothing of a refused library stays bound.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_EQ(SoundInit(Library().c_str(), 44100), 1);
}

TEST_F(SoundModuleTest, WithoutAnOutputDeviceTheLibraryRunsSilentAndLoadsAgainAfterShutdown) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // The second round shows that a shutdown lets go of enough for the same file to be loaded
  // afresh.
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(SoundInit(Library().c_str(), 44100), 1);
    EXPECT_EQ(Effect(Wav()), 0u);
    EXPECT_EQ(LoadStream(Wav().data(), static_cast<std::uint32_t>(Wav().size())), 0u);
    EXPECT_EQ(SoundShutdown(), 1);
  }
  EXPECT_TRUE(log_.Has("Sound system init failed, using no sound!"));
  EXPECT_FALSE(log_.Has("Can't"));
}

// SDL's disk driver is a real device that writes what it plays to a file.
TEST_F(SoundModuleTest, TheLibraryPlaysOnARealDevice) {
  const std::string output = dir_.File("out.raw");
  // Both variables must be set before SoundInit, which is when SDL opens its driver.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  ASSERT_EQ(SoundInit(Library().c_str(), 44100), 1);
  EXPECT_FALSE(log_.Has("using no sound"));
  HSAMPLE effect = Effect(Wav());
  ASSERT_NE(effect, 0u);
  EXPECT_NE(PlayEffect(effect, 100, 0, 1.0f, 0), 0u);
  // Waits up to 200 times 10 ms, about two seconds. The value 1000 is 0x03E8, stored low byte
  // first as E8 03.
  for (int i = 0; i < 200 && dir_.Read("out.raw").find("\xE8\x03") == std::string::npos; ++i) platform::Sleep(10);
  SoundShutdown();
  EXPECT_NE(dir_.Read("out.raw").find("\xE8\x03\xE8\x03"), std::string::npos) << "the sample's value 1000 was heard";
}

}  // namespace
