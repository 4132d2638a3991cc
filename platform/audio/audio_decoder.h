// Sound files decoded from memory (WAV, OGG, FLAC, MP3 and what else libsndfile reads) into
// interleaved 16-bit frames.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundDecoder {
 public:
  // Only mono and stereo sounds at a rate in this range are taken.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 384000;

  // The bytes stay the caller's and must outlive the decoder. Null when they are not a sound
  // file the decoder reads, or one that says it has no frames.
  static std::unique_ptr<SoundDecoder> Open(const void* data, std::size_t size);
  ~SoundDecoder();
  SoundDecoder(const SoundDecoder&) = delete;
  SoundDecoder& operator=(const SoundDecoder&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The frame count the file announces; negative when it does not say.
  std::int64_t AnnouncedFrames() const { return frames_; }

  // Reads up to count frames from the current position; answers the frames read (0 at the end).
  std::size_t Read(std::int16_t* out, std::size_t count);
  bool Seek(std::uint64_t frame);

  // The whole sound from the current position, at most maxFrames frames: false when it has
  // more or none (the buffer is then left empty). A damaged tail ends the sound.
  bool ReadAll(std::vector<std::int16_t>& out, std::uint64_t maxFrames);

  // The file bytes as the decoder's reading callbacks see them.
  struct MemoryView {
    const unsigned char* data;
    std::int64_t size;
    std::int64_t position;
  };

 private:
  SoundDecoder() = default;

  MemoryView memory_{};
  void* file_ = nullptr;  // SNDFILE*
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t frames_ = -1;
};

}  // namespace platform
