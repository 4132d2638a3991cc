/*
 * Decodes image data into surfaces and hands them out as handles into POOL_HTEXTURE. CreateTexture
 * takes its bytes from a file or from the caller, lets the signature table choose the reader, and
 * gives the finished surface to the pool. The size queries and DestroyTexture reach the surface
 * again through its handle.
 */
#include "engine/texture.h"

#include <cstring>

#include "engine/file_data.h"
#include "engine/image/image_formats.h"
#include "engine/surface.h"

namespace {

struct ImageSignature {
  const char* bytes;
  // Kept apart from the bytes because a signature may hold zeros, as the TGA one does, so its
  // length can't be measured as a string's.
  std::uint32_t length;
  Surface* (*read)(const void* data, std::uint32_t size);
};

// Tested in this order, each only when the data are at least as long as its signature.
constexpr ImageSignature kSignatures[] = {
    {"\x89ZGF", 4, ReadZGF},
    {"\x89PNG\r\n\x1A\n", 8, ReadPNG},
    {"\xFF\xD8", 2, ReadJPEG},
    {"BM", 2, ReadBMP},
    {"\x00\x00\x02\x00", 4, ReadTGA},
};

Surface* ReadImage(const void* data, std::uint32_t size) {
  for (const ImageSignature& s : kSignatures) {
    // The first match decides: if its reader fails, that null is the result and no later reader is
    // tried.
    if (size >= s.length && std::memcmp(data, s.bytes, s.length) == 0) return s.read(data, size);
  }
  return nullptr;
}

Surface* GetSurface(HTEXTURE texture) {
  return static_cast<Surface*>(GetHandlePool(POOL_HTEXTURE).Get(texture));
}

}  // namespace

HTEXTURE CreateTexture(const void* nameOrData, std::uint32_t size) {
  if (nameOrData == nullptr) return 0;
  Surface* surface = nullptr;
  if (size == 0) {
    std::uint32_t fileSize = 0;
    void* data = LoadFileData(static_cast<const char*>(nameOrData), &fileSize, 0);
    if (data == nullptr) return 0;
    surface = ReadImage(data, fileSize);
    // Freed as soon as decoding ends, so a reader must not return a surface whose pixels point
    // into its input.
    FreeFileData(data);
  } else {
    surface = ReadImage(nameOrData, size);
  }
  if (surface == nullptr) return 0;
  return AdoptIntoPool(POOL_HTEXTURE, surface);
}

void DestroyTexture(HTEXTURE texture) { DeleteFromPool<Surface>(POOL_HTEXTURE, texture); }

int GetTextureWidth(HTEXTURE texture, int which) {
  const Surface* surface = GetSurface(texture);
  if (surface == nullptr) return 0;
  // For a surface the engine allocated 10 pixels wide, this gives 10 or the stride 12 + 4 = 16.
  return which != 0 ? surface->GetWidth() : surface->GetStride();
}

int GetTextureHeight(HTEXTURE texture) {
  const Surface* surface = GetSurface(texture);
  return surface != nullptr ? surface->GetHeight() : 0;
}
