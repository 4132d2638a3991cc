// skin_maker: draws the skin, synthesises its sounds, packs them with their description into
// the password-protected "resource.dat" and writes the program folder's data files.
//
//   skin_maker [-p PASSWORD] FOLDER
//     -p PASSWORD  encrypt the pack with this password instead of the build's
//   skin_maker --list
//     prints every resource of the skin: name, kind, frame size, frames and use
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "build_settings.h"
#include "tools/skin_maker/skin_manifest.h"
#include "tools/skin_maker/skin_set.h"

namespace {

const char* Kind(const skin::SkinImage& image) {
  switch (image.animation) {
    case skin::AnimForm::kXml:
      return "texture, XML anim";
    case skin::AnimForm::kPacked:
      return "texture, packed anim";
    default:
      return "texture";
  }
}

void List() {
  for (const skin::SkinImage& image : skin::SkinImages()) {
    std::printf("%-7s %-18s %-20s %4d x %-4d %3d frame(s)  %s\n", image.nameSpace, image.name, Kind(image),
                image.frameWidth, image.frameHeight, image.frames, image.use);
  }
  for (const skin::SkinSound& sound : skin::SkinSounds()) {
    std::printf("%-7s %-18s %-20s %s\n", "PUBLIC", sound.name.c_str(), "effect (WAV)", sound.use);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--list") == 0) {
    List();
    return 0;
  }
  std::string password = build_settings::kPackPassword;
  int i = 1;
  if (i + 1 < argc && std::strcmp(argv[i], "-p") == 0) {
    password = argv[i + 1];
    i += 2;
  }
  if (i + 1 != argc) {
    std::fprintf(stderr, "usage: skin_maker [-p PASSWORD] FOLDER | --list\n");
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
