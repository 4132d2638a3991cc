/*
 * Builds a zip archive in memory and writes it out in one go. Add appends a local header and the
 * packed body to archive_ and remembers the entry in entries_; its refusals come before the first
 * append, so a failed Add leaves the archive as it was. Finish turns entries_ into the central
 * directory once, after which Add refuses. WriteTo calls Finish itself, so callers need only add
 * and write.
 */
#include "tools/pack_maker/pack_writer.h"

#include <zlib.h>

#include <cstdio>
#include <random>

#include "engine/zip_crypto.h"

namespace pack_maker {
namespace {

// 1 January 2020, 00:00, as a DOS date and time: fixed, so that packs are reproducible
// apart from the random encryption headers.
constexpr std::uint16_t kDosTime = 0;
// Years since 1980 go in from bit 9, the month from bit 5, the day below: 40 * 512 + 32 + 1 =
// 20513.
constexpr std::uint16_t kDosDate = ((2020 - 1980) << 9) | (1 << 5) | 1;
constexpr std::uint16_t kVersion = 20;
// The end record counts entries in 16 bits.
constexpr std::size_t kMaxEntries = 0xFFFF;

// Low byte first, as zip requires: 0x1234 becomes 34 12.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

bool Deflate(const std::vector<std::uint8_t>& in, std::vector<std::uint8_t>& out) {
  z_stream z{};
  // Negative window bits give raw deflate without a zlib header, the form zip entries hold. With a
  // buffer of deflateBound bytes, one Z_FINISH call can complete the stream.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  out.resize(deflateBound(&z, static_cast<uLong>(in.size())));
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return rc == Z_STREAM_END;
}

}  // namespace

PackWriter::PackWriter(std::string password, Compression compression)
    : password_(std::move(password)), compression_(compression) {}

PackWriter::~PackWriter() { WipeSecret(password_.data(), password_.size()); }

bool PackWriter::Add(const std::string& name, const std::vector<std::uint8_t>& data) {
  if (finished_ || name.empty() || name.size() > 0xFFFF || entries_.size() >= kMaxEntries) return false;
  if (data.size() > 0xFFFF0000u || archive_.size() > 0xFFFF0000u) return false;

  Central entry{name, 0, 0, 0, 0, static_cast<std::uint32_t>(data.size()), static_cast<std::uint32_t>(archive_.size())};
  // Taken over the plain data, before deflate and encryption, since readers check what they
  // unpacked.
  entry.crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), data.data(), data.size()));
  std::vector<std::uint8_t> body;
  entry.method = kZipMethodStored;
  if (compression_ == Compression::kBest && !data.empty()) {
    if (!Deflate(data, body)) return false;
    // Deflate output that saves nothing is dropped: 100 bytes that stay 100 are stored as they
    // are.
    if (body.size() < data.size()) entry.method = kZipMethodDeflated;
  }
  if (entry.method == kZipMethodStored) body = data;

  if (!password_.empty()) {
    entry.flags |= kZipFlagEncrypted;
    std::vector<std::uint8_t> header(ZipCrypto::kHeaderSize);
    std::random_device random;
    for (std::uint8_t& b : header) b = static_cast<std::uint8_t>(random());
    ZipEntryInfo info;
    info.crc = entry.crc;
    header.back() = ZipCheckByte(info);
    ZipCrypto cipher(password_.c_str());
    // Header first, then body, with the same cipher: its key state carries on from one to the
    // other, and a reader decrypts in that order.
    cipher.Encrypt(header.data(), header.size());
    cipher.Encrypt(body.data(), body.size());
    body.insert(body.begin(), header.begin(), header.end());
  }
  // The archive size check at the top keeps this subtraction from wrapping below zero.
  if (body.size() > 0xFFFF0000u - archive_.size()) return false;
  entry.compressedSize = static_cast<std::uint32_t>(body.size());

  Put32(archive_, 0x04034B50);
  Put16(archive_, kVersion);
  Put16(archive_, entry.flags);
  Put16(archive_, entry.method);
  Put16(archive_, kDosTime);
  Put16(archive_, kDosDate);
  Put32(archive_, entry.crc);
  Put32(archive_, entry.compressedSize);
  Put32(archive_, entry.size);
  Put16(archive_, static_cast<std::uint32_t>(name.size()));
  Put16(archive_, 0);
  archive_.insert(archive_.end(), name.begin(), name.end());
  archive_.insert(archive_.end(), body.begin(), body.end());
  entries_.push_back(std::move(entry));
  return true;
}

const std::vector<std::uint8_t>& PackWriter::Finish() {
  if (finished_) return archive_;
  finished_ = true;
  std::uint32_t directoryStart = static_cast<std::uint32_t>(archive_.size());
  for (const Central& e : entries_) {
    Put32(archive_, 0x02014B50);
    Put16(archive_, kVersion);
    Put16(archive_, kVersion);
    Put16(archive_, e.flags);
    Put16(archive_, e.method);
    Put16(archive_, kDosTime);
    Put16(archive_, kDosDate);
    Put32(archive_, e.crc);
    Put32(archive_, e.compressedSize);
    Put32(archive_, e.size);
    Put16(archive_, static_cast<std::uint32_t>(e.name.size()));
    Put16(archive_, 0);  // extra field
    Put16(archive_, 0);  // comment
    Put16(archive_, 0);  // disk
    Put16(archive_, 0);  // internal attributes
    Put32(archive_, 0);  // external attributes
    Put32(archive_, e.offset);
    archive_.insert(archive_.end(), e.name.begin(), e.name.end());
  }
  std::uint32_t directorySize = static_cast<std::uint32_t>(archive_.size()) - directoryStart;
  Put32(archive_, 0x06054B50);
  Put16(archive_, 0);
  Put16(archive_, 0);
  // Entries on this disk and in total, equal in a single-file archive.
  Put16(archive_, static_cast<std::uint32_t>(entries_.size()));
  Put16(archive_, static_cast<std::uint32_t>(entries_.size()));
  Put32(archive_, directorySize);
  Put32(archive_, directoryStart);
  Put16(archive_, 0);
  return archive_;
}

bool PackWriter::WriteTo(const std::string& osPath) {
  const std::vector<std::uint8_t>& bytes = Finish();
  std::FILE* file = std::fopen(osPath.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The file is closed even after a short write, and a failed close counts as failure because
  // buffered bytes may be written only then.
  return std::fclose(file) == 0 && ok;
}

}  // namespace pack_maker
