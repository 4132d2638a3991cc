// skin_maker: draws the skin, synthesises its sounds, packs them with their description into
// the password-protected "resource.dat" and writes the program folder's data files.
//
//   skin_maker [-p PASSWORD] FOLDER
//     -p PASSWORD  encrypt the pack with this password instead of the build's
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "build_settings.h"
#include "tools/skin_maker/skin_set.h"

int main(int argc, char** argv) {
  std::string password = build_settings::kPackPassword;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "-p") == 0) {
    password = argv[i + 1];
    i += 2;
  }
  if (i + 1 != argc) {
    std::fprintf(stderr, "usage: skin_maker [-p PASSWORD] FOLDER\n");
    return 2;
  }
  try {
    const skin::ProgramData data = skin::BuildProgramData();
    std::string error;
    if (!skin::WriteProgramFolder(data, argv[i], password, error)) {
      std::fprintf(stderr, "skin_maker: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skin_maker: %s\n", e.what());
    return 1;
  }
  return 0;
}
