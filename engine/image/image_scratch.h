// The one decode buffer the image readers share. The readers decode straight into the surface
// they hand out, so what the buffer holds is their decoders' working memory (libpng's and
// zlib's state, windows and row buffers), which would otherwise be allocated for every image.
#pragma once
#include <cstddef>
#include <cstdint>

class ImageScratch {
 public:
  // Enough for the decoders' working memory of the widest image the engine takes.
  static constexpr std::uint32_t kSmallSize = 524288;

  static ImageScratch& Instance();

  // The buffer of kSmallSize bytes, allocated zeroed on first use and kept until the process
  // ends; null while it is out or when memory runs out. Its contents are what the last image
  // left. One image at a time: every decoding runs on the UI thread.
  std::uint8_t* Acquire();
  void Release();

  ImageScratch(const ImageScratch&) = delete;
  ImageScratch& operator=(const ImageScratch&) = delete;

 private:
  ImageScratch() = default;
  ~ImageScratch();

  std::uint8_t* buffer_ = nullptr;
  std::uint8_t* current_ = nullptr;  // null: free
};

// A decoder's working memory for one image: taken from the shared buffer front to back, and
// from the heap for what does not fit (an unusually large chunk). Freeing inside the buffer
// does nothing; the buffer goes back when the arena goes, on every way out of the reader.
class ScratchArena {
 public:
  ScratchArena() : buffer_(ImageScratch::Instance().Acquire()) {}
  ~ScratchArena();
  ScratchArena(const ScratchArena&) = delete;
  ScratchArena& operator=(const ScratchArena&) = delete;

  // False when the shared buffer could not be had: the reader then fails.
  bool Ready() const { return buffer_ != nullptr; }
  void* Allocate(std::size_t size);
  void Free(void* memory);

 private:
  std::uint8_t* buffer_;
  std::size_t used_ = 0;
};
