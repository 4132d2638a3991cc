// pack_maker: makes a resource pack (a zip archive, encrypted with the build's pack password
// unless told otherwise) from files (pack_maker --help lists its options).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "build_settings.h"
#include "platform/gbk.h"
#include "tools/pack_maker/pack_writer.h"
#include "tools/tool_options/tool_options.h"

namespace fs = std::filesystem;

namespace {

// One file to pack: the name it gets in the archive and the place it is read from, which can
// differ.
struct Input {
  std::string name;  // UTF-8, '/' separators
  fs::path file;
};

// Replaces what out held. An empty file succeeds with empty data; bad() tells a read error from
// the normal end of the file.
bool ReadFile(const fs::path& path, std::vector<std::uint8_t>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// Tries the forms in order: folder, existing file, then NAME=FILE. An existing file whose own name
// holds '=' is therefore packed under that name and not split. Inputs are appended, so the
// arguments keep their order.
bool Collect(const std::string& argument, std::vector<Input>& inputs) {
  std::error_code error;
  fs::path path(argument);
  if (fs::is_directory(path, error)) {
    std::vector<Input> found;
    for (const auto& entry : fs::recursive_directory_iterator(path, error)) {
      // With the argument "art", the file art/ui/a.png is named "ui/a.png".
      if (entry.is_regular_file()) found.push_back({fs::relative(entry.path(), path).generic_string(), entry.path()});
    }
    if (error) return false;
    // Directory iteration has no fixed order; sorting by name makes the entry order repeatable.
    std::sort(found.begin(), found.end(), [](const Input& a, const Input& b) { return a.name < b.name; });
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
  }
  if (fs::is_regular_file(path, error)) {
    inputs.push_back({path.generic_string(), path});
    return true;
  }
  // Split at the first '=', so "a.png=b=c.png" names the file b=c.png as a.png; an empty name is
  // refused. Whether the file exists shows only when main reads it.
  std::size_t equals = argument.find('=');
  if (equals == std::string::npos || equals == 0) return false;
  inputs.push_back({argument.substr(0, equals), fs::path(argument.substr(equals + 1))});
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string password = build_settings::kPackPassword;
  bool noPassword = false;
  bool store = false;
  tool_options::Tool tool{
      "pack_maker",
      "[-p PASSWORD | -n] [-s] OUTPUT INPUT...",
      "Makes the resource pack OUTPUT, a zip archive encrypted with the build's pack password, from the "
      "INPUTs: a FILE (named in the pack as given), a DIR (every file below it, named relative to it) or "
      "NAME=FILE (the file under that name). Names are stored in GBK.",
      {{"-p", "PASSWORD", "encrypt with this password instead of the build's (every user's process list shows it)",
        [&password](const char* v, std::string*) {
          // Overwrites the build's password, which was set before parsing as the default.
          password = v;
          return true;
        }},
       {"-n", nullptr, "no password: the entries are not encrypted", tool_options::Set(&noPassword)},
       {"-s", nullptr, "store every entry as it is (no deflate)", tool_options::Set(&store)}},
      2,
      static_cast<std::size_t>(-1),
      "the OUTPUT pack and at least one INPUT"};
  std::vector<std::string> words;
  if (std::optional<int> status = tool_options::Parse(tool, argc, argv, &words)) return *status;
  // Done after parsing, so -n wins over -p in whichever order they were given. An empty password
  // is how PackWriter is told not to encrypt.
  if (noPassword) password.clear();
  const pack_maker::Compression compression = store ? pack_maker::Compression::kStore : pack_maker::Compression::kBest;
  const std::string output = words[0];

  std::vector<Input> inputs;
  // Word 0 is the output. All arguments are resolved before the first file is read, so a mistyped
  // one ends the run early.
  for (std::size_t i = 1; i < words.size(); ++i) {
    if (!Collect(words[i], inputs)) {
      std::fprintf(stderr, "pack_maker: cannot read '%s': not a file, a folder or NAME=FILE\n", words[i].c_str());
      return 1;
    }
  }
  pack_maker::PackWriter writer(password, compression);
  for (const Input& input : inputs) {
    std::vector<std::uint8_t> data;
    if (!ReadFile(input.file, data)) {
      std::fprintf(stderr, "pack_maker: cannot read '%s': %s\n", input.file.c_str(), std::strerror(errno));
      return 1;
    }
    // Names stay UTF-8 up to here, for the messages, and become GBK only as they enter the
    // archive.
    if (!writer.Add(platform::gbk::FromUtf8(input.name), data)) {
      std::fprintf(stderr, "pack_maker: cannot add '%s'\n", input.name.c_str());
      return 1;
    }
  }
  // The output path is first used here, so a failure on any input returns before the pack is
  // written.
  if (!writer.WriteTo(output)) {
    std::fprintf(stderr, "pack_maker: cannot write '%s': %s\n", output.c_str(), std::strerror(errno));
    return 1;
  }
  return 0;
}
