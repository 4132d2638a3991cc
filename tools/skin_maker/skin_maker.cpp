// skin_maker: draws the skin, synthesises its sounds, packs them with their description into
// the password-protected "resource.dat" and writes the program folder's data files
// (skin_maker --help lists its options).
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "build_settings.h"
#include "tools/skin_maker/skin_manifest.h"
#include "tools/skin_maker/skin_set.h"
#include "tools/tool_options/tool_options.h"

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

// Reads only the manifest tables, so no painter runs. The size printed is that of one frame: a
// texture is frame width times frame count wide.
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
  // Starts as the build's password and is replaced when -p is applied; that option's function
  // holds a reference to it, so it has to be declared before the tool table.
  std::string password = build_settings::kPackPassword;
  bool list = false;
  tool_options::Tool tool{
      "skin_maker",
      "[-p PASSWORD] FOLDER | --list",
      "Makes the program's data in FOLDER: draws the skin, synthesises its sounds and packs them with "
      "their description into the password-protected resource.dat, and writes resource.xml, Config.ini, "
      "GameLevel.xml, Emote.xml with the quick phrases' movies, Data/minganci.txt, ChatView.html and "
      "dlg_loading.bmp. The build runs it into its program folder.",
      {{"-p", "PASSWORD",
        "encrypt the pack with this password instead of the build's (every user's process list shows it)",
        [&password](const char* v, std::string*) {
          password = v;
          return true;
        }},
       {"--list", nullptr,
        "print every resource of the skin (name, kind, frame size, frames and use) and "
        "make nothing",
        tool_options::Set(&list)}},
      0,
      1,
      "one FOLDER to write into"};
  std::vector<std::string> folders;
  // A status here ends the run: 0 after the help, 2 after a bad command line.
  if (std::optional<int> status = tool_options::Parse(tool, argc, argv, &folders)) return *status;
  if (list) {
    List();
    return 0;
  }
  // The table allows zero operands because --list needs none, so a missing FOLDER passes Parse and
  // has to be caught here, with the same status 2 as other command-line errors.
  if (folders.empty()) {
    std::fprintf(
        stderr,
        "skin_maker: takes the FOLDER to write into\n(skin_maker --help lists the options and their meanings)\n");
    return 2;
  }
  // Failures come in two ways: building throws, for example when a picture cannot be encoded,
  // while writing answers false with a message. Both end with status 1. Everything is built before
  // the first write, so a failed build leaves the folder as it was.
  try {
    const skin::ProgramData data = skin::BuildProgramData();
    std::string error;
    if (!skin::WriteProgramFolder(data, folders[0], password, error)) {
      std::fprintf(stderr, "skin_maker: %s\n", error.c_str());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "skin_maker: %s\n", e.what());
    return 1;
  }
  return 0;
}
