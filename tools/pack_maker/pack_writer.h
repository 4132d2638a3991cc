// Writes zip archives in the form the engine's packs read: each entry stored or deflated,
// encrypted with the traditional zip encryption when a password is given.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pack_maker {

enum class Compression { kBest, kStore };

struct PackEntry {
  std::string name;  // as the archive stores it (GBK)
  std::vector<std::uint8_t> data;
};

class PackWriter {
 public:
  // password empty: no encryption.
  explicit PackWriter(std::string password, Compression compression = Compression::kBest);
  ~PackWriter();
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  // False when the name is empty or too long, the archive would pass the 32-bit limits of
  // the format, or compression fails.
  bool Add(const std::string& name, const std::vector<std::uint8_t>& data);
  // The whole archive.
  const std::vector<std::uint8_t>& Finish();
  // Finishes and writes it to an OS path; false when the file cannot be written.
  bool WriteTo(const std::string& osPath);

 private:
  struct Central {
    std::string name;
    std::uint16_t flags;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t compressedSize;
    std::uint32_t size;
    std::uint32_t offset;
  };

  std::string password_;
  Compression compression_;
  std::vector<std::uint8_t> archive_;
  std::vector<Central> entries_;
  bool finished_ = false;
};

}  // namespace pack_maker
