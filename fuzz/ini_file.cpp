// The settings reader on any bytes: the document loads or refuses, and every value it then
// answers is a text; a value set afterwards is there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1u << 16) return 0;
  IniFile* ini = IniFile::Create();
  if (ini == nullptr) return 0;
  for (int utf8 = 0; utf8 < 2; ++utf8) {
    ini->Reset();
    ini->LoadData(data, static_cast<std::uint32_t>(size), utf8);
    ini->GetSectionCount();
    ini->GetKeyCount("WEB");
    ini->GetValueCount("WEB", "ADURL");
    const char* value = ini->GetValue("WEB", "ADURL", "");
    if (value == nullptr) std::abort();
    ini->GetInt("WEB", "ADURL", 7);
    ini->GetFloat("WEB", "ADURL", 0.5f);
    if (ini->SetValue("WEB", "ADURL", "x") > 0 && ini->GetValueCount("WEB", "ADURL") < 1) std::abort();
  }
  ini->Release();
  return 0;
}
