// Helpers of the resource, animation and texture tests: a work folder with its own log, image
// files, and a sound table that loads anything and records what plays.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/file_data.h"
#include "engine/handle_pool.h"
#include "engine/resource_manager.h"
#include "engine/resource_pack.h"
#include "engine/runtime.h"
#include "engine/sound.h"
#include "tests/engine/file_test_log.h"
#include "tests/engine/image_fixtures.h"
#include "tests/support/temp_dir.h"

namespace resource_test {

// Every sound loads (handles 1, 2, ... in load order) and nothing is heard; the samples whose
// playback was started are recorded.
struct SoundRecord {
  std::vector<platform::HSAMPLE> played;
  int effectsLoaded = 0;
  int streamsMade = 0;
};

inline SoundRecord& Sounds() {
  static SoundRecord record;
  return record;
}

inline const platform::AudioApi* RecordingSoundLoader(const char*) {
  static platform::AudioApi table = [] {
    platform::AudioApi t{};
    t.BASS_GetVersion = [] { return platform::kAudioVersion; };
    t.BASS_Init = [](int, platform::DWORD, platform::DWORD, platform::HWND, const void*) { return 1; };
    t.BASS_Free = [] { return 1; };
    t.BASS_Stop = [] { return 1; };
    t.BASS_SetConfig = [](platform::DWORD, platform::DWORD) { return 1; };
    t.BASS_SampleLoad = [](int, const void*, platform::DWORD, platform::DWORD, platform::DWORD, platform::DWORD) {
      return static_cast<platform::HSAMPLE>(++Sounds().effectsLoaded);
    };
    t.BASS_SampleFree = [](platform::HSAMPLE) { return 1; };
    // A sample's channel number is the sample's own, so a played channel names its sample.
    t.BASS_SampleGetChannel = [](platform::HSAMPLE sample, int) { return static_cast<platform::HCHANNEL>(sample); };
    t.BASS_ChannelPlay = [](platform::DWORD channel, int) {
      Sounds().played.push_back(channel);
      return 1;
    };
    t.BASS_StreamCreateFile = [](int, const void*, platform::DWORD, platform::DWORD, platform::DWORD) {
      return static_cast<platform::HSTREAM>(1000 + ++Sounds().streamsMade);
    };
    t.BASS_StreamFree = [](platform::HSTREAM) { return 1; };
    return t;
  }();
  return &table;
}

// One frame record of the packed animation form.
struct PackedFrame {
  std::string keyword;
  std::string texture;
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  std::uint8_t alpha = 255;
  std::int32_t offsetX = 0, offsetY = 0;
  std::uint32_t method = 0, wait = 0;
  std::string effect;
};

inline void PutU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline void PutName(std::string& out, const std::string& name) {
  PutU32(out, static_cast<std::uint32_t>(name.size()));
  out += name;
}

// The packed form; frameCount defaults to the number of frames given.
inline std::string PackedAnimation(std::int32_t width, std::int32_t height, std::uint32_t clip,
                                   const std::vector<PackedFrame>& frames, std::int64_t frameCount = -1) {
  std::string out;
  for (std::uint32_t word : {0x494E4189u, 0x020502D2u, 1u, 32u}) PutU32(out, word);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU32(out, clip);
  PutU32(out, static_cast<std::uint32_t>(frameCount < 0 ? static_cast<std::int64_t>(frames.size()) : frameCount));
  for (const PackedFrame& f : frames) {
    PutU32(out, 0);
    PutName(out, f.keyword);
    PutName(out, f.texture);
    PutU32(out, 7);  // reserved
    for (std::int32_t v : {f.x, f.y, f.w, f.h}) PutU32(out, static_cast<std::uint32_t>(v));
    out.push_back(static_cast<char>(f.alpha));
    PutU32(out, static_cast<std::uint32_t>(f.offsetX));
    PutU32(out, static_cast<std::uint32_t>(f.offsetY));
    PutU32(out, f.method);
    PutU32(out, f.wait);
    PutName(out, f.effect);
  }
  return out;
}

// A work folder that is also the work directory, the log captured, the handle pools ready
// and the recording sound table in place. The resource manager is destroyed afterwards.
class ResourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SetWorkPath(work_.path().c_str()), 1);
    InitHandlePools();  // once per process; later calls refuse, which is fine here
    Sounds() = SoundRecord{};
    SetSoundModuleLoader(RecordingSoundLoader);
    ASSERT_EQ(SoundInit(nullptr, 44100), 1);
  }
  void TearDown() override {
    ResourceManager::Destroy();
    DetachAllPacks();
    SoundShutdown();
    SetSoundModuleLoader(nullptr);
    SetWorkPath("");
  }

  static std::string Bytes(const image_fixtures::Bytes& b) { return std::string(b.begin(), b.end()); }
  // A 24-bit BMP of that size in the work folder.
  void WriteImage(const std::string& name, int width, int height) {
    work_.Write(name, Bytes(image_fixtures::MakeBmp(24, width, height, image_fixtures::OpaquePattern)));
  }
  ResourceManager& Manager() {
    ResourceManager* manager = ResourceManager::Instance();
    EXPECT_NE(manager, nullptr);
    return *manager;
  }
  int LoadXml(const std::string& text, int immediate = 0) {
    return LoadResourceXml(text.data(), static_cast<std::uint32_t>(text.size()), nullptr, immediate);
  }

  test_support::TempDir work_;
  file_test::LogCapture log_;
};

}  // namespace resource_test
