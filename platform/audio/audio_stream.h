// A sound decoded while it plays: the mixer reads it through a window of decoded frames.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_decoder.h"
#include "platform/audio/audio_mixer.h"

namespace platform {

class StreamSource : public FrameSource {
 public:
  explicit StreamSource(std::unique_ptr<SoundDecoder> decoder);

  int Channels() const override { return decoder_->Channels(); }
  bool Frame(std::uint64_t index, float* out) override;
  std::uint64_t Length() const override { return length_; }

  int Rate() const { return decoder_->Rate(); }
  // Reads the next frames in order, bypassing the window (decoding streams).
  std::size_t Read(std::int16_t* out, std::size_t frames) { return decoder_->Read(out, frames); }

 private:
  static constexpr std::size_t kWindow = 4096;

  bool Fill(std::uint64_t index);
  bool Advance();

  std::unique_ptr<SoundDecoder> decoder_;
  std::vector<std::int16_t> window_;
  std::uint64_t start_ = 0;  // index of the window's first frame
  std::size_t count_ = 0;    // frames in the window
  bool havePrevious_ = false;
  float previous_[2] = {};  // the frame just before the window, so a slow voice does not seek back
  std::uint64_t length_;
};

}  // namespace platform
