// The mixer's arithmetic: voices read frames from a source at their own rate, with volume
// and pan, and are summed into a stereo buffer that is clamped to 16-bit output.
#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>

namespace platform {

// The frames of one sound, in 16-bit scale (-32768 .. 32767), mono or stereo.
class FrameSource {
 public:
  static constexpr std::uint64_t kUnknownLength = std::numeric_limits<std::uint64_t>::max();

  virtual ~FrameSource() = default;
  virtual int Channels() const = 0;
  // Writes frame index (Channels() values) to out; false past the end.
  virtual bool Frame(std::uint64_t index, float* out) = 0;
  // The frame count, or kUnknownLength while the end has not been seen.
  virtual std::uint64_t Length() const = 0;
};

// Interleaved 16-bit frames held by someone else.
class PcmSource : public FrameSource {
 public:
  PcmSource(const std::int16_t* data, std::uint64_t frames, int channels)
      : data_(data), frames_(frames), channels_(channels) {}
  int Channels() const override { return channels_; }
  bool Frame(std::uint64_t index, float* out) override;
  std::uint64_t Length() const override { return frames_; }

 private:
  const std::int16_t* data_;
  std::uint64_t frames_;
  int channels_;
};

struct Voice {
  FrameSource* source = nullptr;
  std::uint64_t position = 0;  // in source frames, 32.32 fixed point
  std::uint32_t rate = 44100;  // source frames per second
  float volume = 1.0f;         // 0 .. 1
  float pan = 0.0f;            // -1 left .. 1 right
  bool loop = false;
  bool playing = false;
};

struct StereoGain {
  float left;
  float right;
};

// Linear balance: the side the pan points away from is turned down, the other stays whole.
StereoGain PanGains(float volume, float pan);

// Adds a playing voice to accum (frames stereo pairs) at the output rate, interpolating
// linearly between source frames. A voice that runs off its end stops, unless it loops.
void MixVoice(Voice& voice, float* accum, std::size_t frames, std::uint32_t outputRate, float gain);

// Rounds and clamps count values to 16 bits.
void ClampToS16(const float* accum, std::int16_t* out, std::size_t count);

}  // namespace platform
