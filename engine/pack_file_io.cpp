/*
 * Loads the end of a zip archive, from its central directory to the last byte, and then acts as
 * minizip's file layer on top of that copy. ReadPackDirectory fills a PackDirectory, and
 * FillPackFileFunctions hands it to Open through the opaque pointer. Each opened PackFile keeps
 * its own logical position. Seek moves only that position, and Read then chooses between the
 * memory copy and the stdio stream. The directory is borrowed, so it must outlive the streams that
 * use it.
 */
#include "engine/pack_file_io.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/little_endian.h"

namespace {

// The end-of-directory record and the longest comment after it.
constexpr std::size_t kEndRecordSize = 22;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint32_t kEndSignature = 0x06054b50;
// A directory larger than this is not taken into memory.
constexpr std::uint64_t kMaxDirectory = 64u << 20;


bool ReadAt(std::FILE* file, std::uint64_t at, std::uint8_t* out, std::size_t count) {
  return std::fseek(file, static_cast<long>(at), SEEK_SET) == 0 && std::fread(out, 1, count, file) == count;
}

// Leaves the stream at its end, so a reader must seek first. 0 means an empty file as well as a
// failure.
std::uint64_t FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(file);
  return end > 0 ? static_cast<std::uint64_t>(end) : 0;
}

// The end record's position in tail (which ends the file), searched backwards as minizip does.
bool FindEndRecord(const std::vector<std::uint8_t>& tail, std::size_t* at) {
  if (tail.size() < kEndRecordSize) return false;
  // Starts at the last place where a whole record fits and goes down to 0: a tail of 100 bytes is
  // tested from 78 (100 - 22).
  for (std::size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
    if (ReadU32(&tail[i]) == kEndSignature) {
      *at = i;
      return true;
    }
  }
  return false;
}

bool ReadDirectory(std::FILE* file, PackDirectory* out) {
  out->fileSize = FileSize(file);
  // The min keeps a short file from wrapping below 0. A file of 100000 bytes gives a tail of 65557
  // bytes starting at 34443; one of 1000 bytes is read whole.
  std::uint64_t tailStart = out->fileSize - std::min<std::uint64_t>(out->fileSize, kEndRecordSize + kMaxCommentSize);
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(out->fileSize - tailStart));
  std::size_t end = 0;
  if (!ReadAt(file, tailStart, tail.data(), tail.size()) || !FindEndRecord(tail, &end)) return false;
  const std::uint8_t* record = &tail[end];
  out->entries = ReadU16(record + 10);
  out->directorySize = ReadU32(record + 12);
  out->logicalStart = ReadU32(record + 16);
  const std::uint64_t endPosition = tailStart + end;
  // 0xFFFFFFFF is the ZIP64 marker for an offset stored elsewhere. The second test must come
  // before the third, whose subtraction would otherwise wrap. The limit covers the end record and
  // comment too, since they are kept in bytes as well.
  if (out->logicalStart == 0xFFFFFFFFu || out->directorySize > endPosition ||
      out->fileSize - (endPosition - out->directorySize) > kMaxDirectory) {
    return false;
  }
  // Counted back from the end record instead of taken from logicalStart, so data put in front of
  // the archive does no harm: a 300-byte directory before a record at 5000 starts at 4700,
  // whatever offset the record gives.
  out->start = endPosition - out->directorySize;
  out->bytes.resize(static_cast<std::size_t>(out->fileSize - out->start));
  if (out->start >= tailStart) {
    std::memcpy(out->bytes.data(), tail.data() + (out->start - tailStart), out->bytes.size());
    return true;
  }
  // The directory begins before the tail, so only the missing front part is read. With start 30000
  // and tailStart 34443, 4443 bytes come from the file and the rest from tail.
  const std::size_t head = static_cast<std::size_t>(tailStart - out->start);
  std::memcpy(out->bytes.data() + head, tail.data(), tail.size());
  return ReadAt(file, out->start, out->bytes.data(), head);
}

struct PackFile {
  std::FILE* file = nullptr;
  const PackDirectory* directory = nullptr;
  std::uint64_t size = 0;
  std::uint64_t position = 0;
  // Where the stream stands, so that reads in sequence (the fields of a local header, then
  // the entry's bytes) come from its buffer without a seek each; kUnknown after a short read.
  std::uint64_t streamPosition = kUnknown;
  int error = 0;
  static constexpr std::uint64_t kUnknown = ~std::uint64_t{0};
};

// The position is marked unknown before the seek, so that after a failed one the next read seeks
// again instead of trusting a stale place.
bool SeekStream(PackFile& f) {
  if (f.streamPosition == f.position) return true;
  f.streamPosition = PackFile::kUnknown;
  if (std::fseek(f.file, static_cast<long>(f.position), SEEK_SET) != 0) return false;
  f.streamPosition = f.position;
  return true;
}

voidpf Open(voidpf opaque, const void* path, int mode) {
  if (path == nullptr || (mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) return nullptr;
  std::FILE* file = std::fopen(static_cast<const char*>(path), "rb");
  if (file == nullptr) return nullptr;
  auto* f = new PackFile;
  f->file = file;
  f->size = FileSize(file);
  auto* directory = static_cast<const PackDirectory*>(opaque);
  // A directory whose recorded size differs from the opened file's is ignored, and every read then
  // goes to the file.
  if (directory != nullptr && !directory->bytes.empty() && directory->fileSize == f->size) f->directory = directory;
  return f;
}

uLong Read(voidpf, voidpf stream, void* buffer, uLong count) {
  auto& f = *static_cast<PackFile*>(stream);
  std::size_t done = 0;
  // Served from memory only when the whole request lies between start and the file's end; one that
  // begins before start goes to the file entirely. The stream does not move here, so
  // streamPosition stays true.
  if (count > 0 && f.directory != nullptr && f.position >= f.directory->start && f.position + count <= f.size) {
    std::memcpy(buffer, f.directory->bytes.data() + (f.position - f.directory->start), count);
    done = count;
  } else if (SeekStream(f)) {
    done = std::fread(buffer, 1, count, f.file);
    f.streamPosition = done == count ? f.streamPosition + done : PackFile::kUnknown;
    // A short read at the end of the file is no error; only the stream's own error flag counts.
    if (done < count && std::ferror(f.file)) f.error = 1;
  } else {
    f.error = 1;
  }
  f.position += done;
  return static_cast<uLong>(done);
}

uLong Write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T Tell(voidpf, voidpf stream) { return static_cast<PackFile*>(stream)->position; }

long Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto& f = *static_cast<PackFile*>(stream);
  std::uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
    base = f.position;
  } else if (origin == ZLIB_FILEFUNC_SEEK_END) {
    base = f.size;
  } else if (origin != ZLIB_FILEFUNC_SEEK_SET) {
    return -1;
  }
  // The offset is unsigned, so a sum that wraps is refused. Standing exactly at the end is
  // allowed: with size 1000, 1000 succeeds and 1001 gives -1.
  std::uint64_t target = base + offset;
  if (target < base || target > f.size) return -1;
  f.position = target;
  return 0;
}

int Close(voidpf, voidpf stream) {
  auto* f = static_cast<PackFile*>(stream);
  int rc = std::fclose(f->file);
  delete f;
  return rc;
}

int Error(voidpf, voidpf stream) { return static_cast<PackFile*>(stream)->error; }

}  // namespace

bool ReadPackDirectory(const char* osPath, PackDirectory* out) {
  std::FILE* file = std::fopen(osPath, "rb");
  if (file == nullptr) return false;
  bool ok = ReadDirectory(file, out);
  std::fclose(file);
  // ReadDirectory fills fields before it has checked them all, so a failure resets the result to
  // an empty directory, which Open ignores.
  if (!ok) *out = PackDirectory{};
  return ok;
}

void FillPackFileFunctions(zlib_filefunc64_def* def, const PackDirectory* directory) {
  def->zopen64_file = Open;
  def->zread_file = Read;
  def->zwrite_file = Write;
  def->ztell64_file = Tell;
  def->zseek64_file = Seek;
  def->zclose_file = Close;
  def->zerror_file = Error;
  def->opaque = const_cast<PackDirectory*>(directory);
}
