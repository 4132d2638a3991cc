// The state behind the built-in sound table: samples, streams and their channels, the
// output device and the mixer. One lock guards everything the device's thread reads.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_api.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_stream.h"

namespace platform {

class AudioSystem {
 public:
  static constexpr DWORD kMaxSampleBytes = 64u << 20;  // decoded sample data
  static constexpr DWORD kMaxPlaybacks = 65535;
  static constexpr int kMinChannelRate = 100;
  static constexpr int kMaxChannelRate = 200000;

  static AudioSystem& Instance();

  // device -1 or 1: the default output; 0: no sound. Fails when already initialised.
  bool Init(int device, DWORD frequency);
  // Also ends SDL's audio when an Init started it, whether or not it opened a device.
  bool Free();
  bool Stop();
  bool SetConfig(DWORD option, DWORD value);

  HSAMPLE SampleLoad(const void* data, DWORD length, DWORD max, DWORD flags);
  void* SampleCreate(DWORD length, DWORD frequency, DWORD channels, DWORD max, DWORD flags);
  HSAMPLE SampleCreateDone();
  bool SampleGetInfo(HSAMPLE sample, BASS_SAMPLE* info);
  HCHANNEL SampleGetChannel(HSAMPLE sample, bool onlyNew);
  bool SampleFree(HSAMPLE sample);

  HSTREAM StreamCreate(const void* data, DWORD length, DWORD flags);
  bool StreamFree(HSTREAM stream);

  bool ChannelGetInfo(DWORD channel, BASS_CHANNELINFO* info);
  std::uint64_t ChannelGetLength(DWORD channel);
  DWORD ChannelGetData(DWORD channel, void* buffer, DWORD length);
  bool ChannelSetAttributes(DWORD channel, int frequency, int volume, int pan);
  bool ChannelSetFlags(DWORD channel, DWORD flags);
  bool ChannelPlay(DWORD channel, bool restart);

  // Renders the next frames of stereo 16-bit output at the output rate. The device's thread
  // calls it; without a device, tests call it to hear what would play.
  void Mix(std::int16_t* out, std::size_t frames);

 private:
  struct Slot {
    HCHANNEL channel = 0;
    Voice voice;
  };
  struct Sample {
    std::vector<std::int16_t> data;
    std::unique_ptr<PcmSource> source;
    BASS_SAMPLE info{};
    std::vector<Slot> slots;
  };
  struct Stream {
    std::unique_ptr<StreamSource> source;
    Voice voice;
    DWORD flags = 0;
  };
  struct ChannelRef {
    HSAMPLE sample;
    std::size_t slot;
  };
  // What a channel handle stands for; voice is null for an unknown handle.
  struct Channel {
    Voice* voice = nullptr;
    DWORD rate = 0;  // the sound's own frequency
    int channels = 0;
    DWORD flags = 0;
    StreamSource* stream = nullptr;  // streams only
  };

  AudioSystem() = default;
  // A process that ends without BASS_Free must not leave the device reading freed state.
  ~AudioSystem() { CloseDevice(); }
  std::unique_ptr<Sample> MakeSample(std::vector<std::int16_t> data, DWORD frequency, int channels, DWORD max,
                                     DWORD flags);
  bool IsInitialised();
  DWORD NewHandle();
  Channel FindChannel(DWORD handle);
  void ResetVoice(Voice& voice, const Sample& sample) const;
  bool OpenDevice(DWORD frequency);
  void CloseDevice();
  void QuitSdlAudio();
  static void DeviceCallback(void* self, std::uint8_t* stream, int length);

  std::mutex lock_;
  bool initialised_ = false;
  bool sdlAudio_ = false;     // SDL's audio started here, quit by Free
  std::uint32_t device_ = 0;  // SDL device id, 0 for the no-sound device
  DWORD outputRate_ = 44100;
  float sampleVolume_ = 1.0f;
  float streamVolume_ = 1.0f;
  DWORD lastHandle_ = 0;
  std::unordered_map<HSAMPLE, std::unique_ptr<Sample>> samples_;
  std::unordered_map<HSTREAM, std::unique_ptr<Stream>> streams_;
  std::unordered_map<HCHANNEL, ChannelRef> channels_;
  std::unique_ptr<Sample> pending_;  // between SampleCreate and SampleCreateDone
  std::vector<float> accum_;
};

}  // namespace platform
