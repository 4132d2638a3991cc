/*
 * Serves frames by index from a decoder, through a window of up to 4096 frames plus the one frame
 * before it. Frame looks in both and otherwise calls Fill, which seeks or advances until the
 * window covers the index. The decoder must stand at the window's end, so Read, which moves only
 * the decoder, must not be mixed with Frame.
 */
#include "platform/audio/audio_stream.h"

namespace platform {

StreamSource::StreamSource(std::unique_ptr<SoundDecoder> decoder)
    : decoder_(std::move(decoder)),
      window_(kWindow * static_cast<std::size_t>(decoder_->Channels())),
      length_(decoder_->AnnouncedFrames() >= 0 ? static_cast<std::uint64_t>(decoder_->AnnouncedFrames())
                                               : kUnknownLength) {}

bool StreamSource::Frame(std::uint64_t index, float* out) {
  const int channels = Channels();
  if (havePrevious_ && index + 1 == start_) {
    for (int c = 0; c < channels; ++c) out[c] = previous_[c];
    return true;
  }
  if ((index < start_ || index - start_ >= count_) && !Fill(index)) return false;
  const std::int16_t* frame = window_.data() + (index - start_) * static_cast<std::uint64_t>(channels);
  for (int c = 0; c < channels; ++c) out[c] = frame[c];
  return true;
}

// Moves the window onto index: forward by decoding on when it is near, else by seeking.
bool StreamSource::Fill(std::uint64_t index) {
  if (index >= length_) return false;
  // With a window of frames 0 to 4095, index 8191 is reached by decoding on and 8192 by seeking.
  if (index < start_ || index - start_ >= count_ + kWindow) {
    if (!decoder_->Seek(index)) return false;
    start_ = index;
    count_ = 0;
    havePrevious_ = false;
  }
  while (index - start_ >= count_) {
    if (!Advance()) return false;
  }
  return true;
}

bool StreamSource::Advance() {
  const std::size_t channels = static_cast<std::size_t>(Channels());
  if (count_ > 0) {
    for (std::size_t c = 0; c < channels; ++c) previous_[c] = window_[(count_ - 1) * channels + c];
    havePrevious_ = true;
  }
  start_ += count_;
  count_ = decoder_->Read(window_.data(), kWindow);
  // Nothing decoded means the sound ends here, whatever the file announced; Fill then refuses
  // later indexes at once.
  if (count_ == 0) length_ = start_;
  return count_ > 0;
}

}  // namespace platform
