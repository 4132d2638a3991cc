// Builds the whole program data set in memory: every skin picture, animation and sound with
// the resource description for the pack, and the files that lie loose in the program folder.
#pragma once
#include <string>
#include <vector>

#include "tools/skin_maker/encoders.h"

namespace skin {

struct OutputFile {
  std::string name;  // relative, '/' separators
  Bytes data;
};

struct ProgramData {
  std::vector<OutputFile> packEntries;  // "resource.dat"
  std::vector<OutputFile> folderFiles;  // beside the executable
};

inline constexpr char kPackName[] = "resource.dat";
inline constexpr char kResourceXmlName[] = "resource.xml";
inline constexpr char kSplashName[] = "dlg_loading.bmp";
inline constexpr int kSplashWidth = 136;
inline constexpr int kSplashHeight = 130;

// Throws std::runtime_error when a picture cannot be encoded.
ProgramData BuildProgramData();
// Writes the pack under the password and the loose files into the folder (an OS path),
// creating folders as needed. False with a message when something cannot be written.
bool WriteProgramFolder(const ProgramData& data, const std::string& folder, const std::string& password,
                        std::string& error);

}  // namespace skin
