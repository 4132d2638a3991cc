// pack_maker: makes a resource pack (a zip archive, encrypted with the build's pack password
// unless told otherwise) from files.
//
//   pack_maker [-p PASSWORD | -n] [-s] OUTPUT INPUT...
//     -p PASSWORD  encrypt with this password instead of the build's
//     -n           no password
//     -s           store every entry (no deflate)
//     INPUT        FILE (named as given), DIR (every file below it, named relative to it)
//                  or NAME=FILE
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "build_settings.h"
#include "platform/gbk.h"
#include "tools/pack_maker/pack_writer.h"

namespace fs = std::filesystem;

namespace {

struct Input {
  std::string name;  // UTF-8, '/' separators
  fs::path file;
};

int Usage() {
  std::fprintf(stderr, "usage: pack_maker [-p PASSWORD | -n] [-s] OUTPUT INPUT...\n");
  return 2;
}

bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool Collect(const std::string& argument, std::vector<Input>& inputs) {
  std::error_code error;
  fs::path path(argument);
  if (fs::is_directory(path, error)) {
    std::vector<Input> found;
    for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
      if (entry.is_regular_file()) found.push_back({fs::relative(entry.path(), path).generic_string(), entry.path()});
    }
    if (error) return false;
    std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
  }
  if (fs::is_regular_file(path, error)) {
    inputs.push_back({path.generic_string(), path});
    return true;
  }
  std::size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  inputs.push_back({argument.substr(0, equals), fs::path(argument.substr(equals + 1))});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string password = build_settings::kPackPassword;
  pack_maker::Compression compression = pack_maker::Compression::kBest;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "-p") == 0 && i + 1 < argc) {
      password = argv[++i];
    } else if (std::strcmp(argv[i], "-n") == 0) {
      password.clear();
    } else if (std::strcmp(argv[i], "-s") == 0) {
      compression = pack_maker::Compression::kStore;
    } else {
      return Usage();
    }
  }
  if (argc - i < 2) return Usage();
  std::string output = argv[i++];

  std::vector<Input> inputs;
  for (; i < argc; ++i) {
    if (!Collect(argv[i], inputs)) {
      std::fprintf(stderr, "pack_maker: cannot read '%s'\n", argv[i]);
      return 1;
    }
  }
  pack_maker::PackWriter writer(password, compression);
  for (const Input& input : inputs) {
    std::vector<std::uint8_t> data;
    if (!ReadFile(input.file, data)) {
      std::fprintf(stderr, "pack_maker: cannot read '%s'\n", input.file.c_str());
      return 1;
    }
    if (!writer.Add(platform::gbk::FromUtf8(input.name), data)) {
      std::fprintf(stderr, "pack_maker: cannot add '%s'\n", input.name.c_str());
      return 1;
    }
  }
  if (!writer.WriteTo(output)) {
    std::fprintf(stderr, "pack_maker: cannot write '%s'\n", output.c_str());
    return 1;
  }
  return 0;
}
