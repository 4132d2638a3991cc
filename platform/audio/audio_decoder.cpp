/*
 * Lets libsndfile read a sound file from a block of memory and hands out its frames as 16-bit
 * samples. Open ties the callbacks to the decoder's own MemoryView, whose position serves as the
 * file pointer, then accepts or refuses the format. Read, Seek and ReadAll share one position in
 * the open file, so a ReadAll after a Read yields only what is left.
 */
#include "platform/audio/audio_decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform {

namespace {

using MemoryFile = SoundDecoder::MemoryView;

MemoryFile& Of(void* user) { return *static_cast<MemoryFile*>(user); }

sf_count_t MemoryLength(void* user) { return Of(user).size; }

sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  MemoryFile& m = Of(user);
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m.position : m.size;
  // Tests the offset before adding it, so the sum cannot overflow. With size 100 and position 40,
  // offsets from -40 to 60 pass; a refused seek leaves the position alone.
  if (offset < -base || offset > m.size - base) return -1;
  m.position = base + offset;
  return m.position;
}

sf_count_t MemoryRead(void* out, sf_count_t count, void* user) {
  MemoryFile& m = Of(user);
  // Cuts the read to the bytes left: at position 90 of 100, a request for 16 gives 10.
  sf_count_t n = std::clamp<sf_count_t>(count, 0, m.size - m.position);
  std::memcpy(out, m.data + m.position, static_cast<std::size_t>(n));
  m.position += n;
  return n;
}

sf_count_t MemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t MemoryTell(void* user) { return Of(user).position; }

SF_VIRTUAL_IO g_memoryIo = {MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};

SNDFILE* File(void* file) { return static_cast<SNDFILE*>(file); }

}  // namespace

static_assert(sizeof(sf_count_t) == sizeof(std::int64_t));

std::unique_ptr<SoundDecoder> SoundDecoder::Open(const void* data, std::size_t size) {
  if (data == nullptr || size == 0 || size > static_cast<std::uint64_t>(std::numeric_limits<sf_count_t>::max())) {
    return nullptr;
  }
  std::unique_ptr<SoundDecoder> decoder(new SoundDecoder());
  decoder->memory_ = {static_cast<const unsigned char*>(data), static_cast<std::int64_t>(size), 0};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&g_memoryIo, SFM_READ, &info, &decoder->memory_);
  if (file == nullptr) return nullptr;
  // Stored before the format tests, so that their early returns close the file through the
  // destructor.
  decoder->file_ = file;
  if (info.channels < 1 || info.channels > 2 || info.samplerate < kMinRate || info.samplerate > kMaxRate) {
    return nullptr;
  }
  decoder->rate_ = info.samplerate;
  decoder->channels_ = info.channels;
  // The largest sf_count_t counts as an unknown length and becomes -1.
  decoder->frames_ = info.frames >= 0 && info.frames < std::numeric_limits<sf_count_t>::max() ? info.frames : -1;
  if (decoder->frames_ == 0) return nullptr;
  return decoder;
}

SoundDecoder::~SoundDecoder() {
  if (file_ != nullptr) sf_close(File(file_));
}

std::size_t SoundDecoder::Read(std::int16_t* out, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    sf_count_t n = sf_readf_short(File(file_), out + total * static_cast<std::size_t>(channels_),
                                  static_cast<sf_count_t>(count - total));
    if (n <= 0) break;
    total += static_cast<std::size_t>(n);
  }
  return total;
}

bool SoundDecoder::Seek(std::uint64_t frame) {
  if (frame > static_cast<std::uint64_t>(std::numeric_limits<sf_count_t>::max())) return false;
  return sf_seek(File(file_), static_cast<sf_count_t>(frame), SEEK_SET) >= 0;
}

bool SoundDecoder::ReadAll(std::vector<std::int16_t>& out, std::uint64_t maxFrames) {
  constexpr std::size_t kChunk = 16384;
  const std::size_t channels = static_cast<std::size_t>(channels_);
  out.clear();
  std::uint64_t frames = 0;
  while (true) {
    out.resize((frames + kChunk) * channels);
    std::size_t n = Read(out.data() + frames * channels, kChunk);
    frames += n;
    if (frames > maxFrames) break;
    // A short read marks the end. A sound of exactly 16384 frames fills the first chunk, then
    // reads 0 with frames above 0, which is success; 0 on the very first read is failure.
    if (n < kChunk && frames > 0) {
      out.resize(frames * channels);
      out.shrink_to_fit();
      return true;
    }
    if (n < kChunk) break;
  }
  out.clear();
  out.shrink_to_fit();
  return false;
}

}  // namespace platform
