// The engine's own image format.
#include <zlib.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/image/image_formats.h"
#include "engine/image/image_scratch.h"
#include "engine/image/image_surface.h"
#include "engine/little_endian.h"
#include "platform/file_system.h"

namespace {

constexpr std::uint8_t kMagic[4] = {0x89, 'Z', 'G', 'F'};
constexpr std::uint32_t kFormatWord = 1;

// Stores the lowest byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01,
// which ReadU32 turns back.
void PutU32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct ZgfHeader {
  std::uint32_t width, height, pitch, payloadSize;
  std::uint8_t compression;
};

// Fills h only once the magic, version, format word and header size match. The length test comes
// first, so the magic is compared only when a whole header is present and the subtraction in the
// last line cannot wrap. A header with nothing after it is refused; bytes beyond payloadSize are
// ignored.
bool ParseHeader(const std::uint8_t* p, std::uint32_t size, ZgfHeader* h) {
  if (size <= kZgfHeaderSize || std::memcmp(p, kMagic, 4) != 0) return false;
  if (ReadU32(p + 4) != kZgfVersion || ReadU32(p + 8) != kFormatWord || ReadU32(p + 16) != kZgfHeaderSize) {
    return false;
  }
  h->width = ReadU32(p + 20);
  h->height = ReadU32(p + 24);
  h->pitch = ReadU32(p + 28);
  h->compression = p[34];
  h->payloadSize = ReadU32(p + 36);
  return h->width != 0 && h->height != 0 && h->width <= h->pitch && h->payloadSize <= size - kZgfHeaderSize;
}

// zlib asks for a count of items; the count is widened before the multiplication so that the
// product is worked out in size_t.
voidpf ArenaAllocate(voidpf arena, uInt items, uInt size) {
  return static_cast<ScratchArena*>(arena)->Allocate(std::size_t{items} * size);
}

void ArenaFree(voidpf arena, voidpf memory) { static_cast<ScratchArena*>(arena)->Free(memory); }

// zlib's one-shot uncompress, with the stream's working memory from the shared decode buffer:
// true only for a whole stream that fits into room bytes.
bool Inflate(const std::uint8_t* in, std::uint32_t inSize, void* out, std::size_t room) {
  // The arena has to outlive inflateEnd, which hands the stream's memory back through ArenaFree.
  ScratchArena arena;
  if (!arena.Ready()) return false;
  // inflateInit reads the allocator fields and the input fields, so they are set before it runs.
  z_stream stream{};
  stream.zalloc = ArenaAllocate;
  stream.zfree = ArenaFree;
  stream.opaque = &arena;
  stream.next_in = const_cast<Bytef*>(in);
  stream.avail_in = inSize;
  stream.next_out = static_cast<Bytef*>(out);
  stream.avail_out = static_cast<uInt>(room);
  if (inflateInit(&stream) != Z_OK) return false;
  // Z_FINISH asks for everything in one call: input that is cut short, or output larger than room,
  // gives a result other than Z_STREAM_END. Bytes unpacked before a failure stay in out, so the
  // caller has to discard it.
  const bool whole = inflate(&stream, Z_FINISH) == Z_STREAM_END;
  inflateEnd(&stream);
  return whole;
}

// The flush brings an error in buffered data out here, while the caller can still report it.
bool WriteAll(std::FILE* file, const void* data, std::size_t size) {
  return std::fwrite(data, 1, size, file) == size && std::fflush(file) == 0;
}

}  // namespace

Surface* ReadZGF(const void* data, std::uint32_t size) {
  if (data == nullptr) return nullptr;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  ZgfHeader header;
  if (!ParseHeader(bytes, size, &header) || ImageBufferSize(header.width, header.height) == 0) return nullptr;
  // The unique_ptr deletes the surface on each early return below; release() at the end passes it
  // to the caller.
  std::unique_ptr<Surface> surface(NewImageSurface(static_cast<int>(header.width), static_cast<int>(header.height)));
  if (!surface) return nullptr;
  // The payload is laid out with this surface's pitch, whatever the header's says.
  const std::size_t room = static_cast<std::size_t>(surface->GetPitch()) * surface->GetHeight();
  const std::uint8_t* payload = bytes + kZgfHeaderSize;
  // ZGF_NO_PIXELS leaves the new surface transparent, and a value other than the two named here
  // means raw rows. A payload shorter than the surface leaves the rest transparent.
  if (header.compression == ZGF_ZLIB) {
    if (!Inflate(payload, header.payloadSize, surface->GetPixels(), room)) return nullptr;
  } else if (header.compression != ZGF_NO_PIXELS) {
    if (header.payloadSize > room) return nullptr;
    std::memcpy(surface->GetPixels(), payload, header.payloadSize);
  }
  return surface.release();
}

// Writes the header and then the rows at the file's current position; the file stays open and
// belongs to the caller. Rows are stored at full pitch, so 10 rows with a pitch of 1024 make 10240
// raw bytes.
bool WriteZGF(const Surface* surface, std::FILE* file, std::uint8_t compression) {
  if (surface == nullptr || file == nullptr) return false;
  const uLong rawSize = static_cast<uLong>(surface->GetPitch()) * static_cast<uLong>(surface->GetHeight());
  const std::uint8_t* payload = reinterpret_cast<const std::uint8_t*>(surface->GetPixels());
  uLongf payloadSize = rawSize;
  std::unique_ptr<std::uint8_t[]> packed;
  if (compression == ZGF_ZLIB) {
    // compress takes payloadSize as the room in packed and sets it to the packed length, so the
    // header can only be filled in afterwards.
    payloadSize = compressBound(rawSize);
    packed.reset(new (std::nothrow) std::uint8_t[payloadSize]);
    if (!packed || compress(packed.get(), &payloadSize, payload, rawSize) != Z_OK) return false;
    payload = packed.get();
  }
  // Starts zeroed, so bytes not set below, such as 12 to 15 and 35, are written as 0.
  std::uint8_t header[kZgfHeaderSize] = {};
  std::memcpy(header, kMagic, 4);
  PutU32(header + 4, kZgfVersion);
  PutU32(header + 8, kFormatWord);
  PutU32(header + 16, kZgfHeaderSize);
  PutU32(header + 20, static_cast<std::uint32_t>(surface->GetWidth()));
  PutU32(header + 24, static_cast<std::uint32_t>(surface->GetHeight()));
  PutU32(header + 28, static_cast<std::uint32_t>(surface->GetPitch()));
  header[32] = 4;
  header[33] = 32;
  header[34] = compression;
  PutU32(header + 36, static_cast<std::uint32_t>(payloadSize));
  const bool headerWritten = WriteAll(file, header, sizeof header);
  return headerWritten && WriteAll(file, payload, payloadSize);
}

bool WriteZGF(const Surface* surface, const char* fileName, std::uint8_t compression) {
  if (surface == nullptr || fileName == nullptr) return false;
  std::FILE* file = std::fopen(platform::OsPath(fileName).c_str(), "w+b");
  if (file == nullptr) return false;
  const bool written = WriteZGF(surface, file, compression);
  // fclose stands first so that the file is closed even after a failed write, and its own failure
  // counts too.
  return std::fclose(file) == 0 && written;
}
