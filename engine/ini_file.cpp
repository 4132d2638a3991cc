/*
 * Wraps a SimpleIni document behind plain results, with 1 for success and 0 for failure in the
 * methods that change, load or save it. LoadFile passes a file's bytes through LoadData into
 * document_, and the number getters and setters convert to and from text on top of GetValue and
 * SetValue. SaveFile writes the document out, by default to the path kept by LoadFile or SetPath.
 * Objects come from Create and end with Release.
 */
#include "engine/ini_file.h"

// GBK text goes in and out unchanged: no character conversion.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/c_number.h"
#include "engine/file_data.h"
#include "platform/file_system.h"

struct IniFile::Document {
  CSimpleIniA ini{false, true, true};  // not UTF-8, several values per key, multi-line values
};

// The constructor cannot report that its document was not allocated, so the check is made here.
// The other methods use document_ without testing it.
IniFile* IniFile::Create() {
  IniFile* file = new (std::nothrow) IniFile();
  if (file != nullptr && !file->document_) {
    delete file;
    return nullptr;
  }
  return file;
}

IniFile::IniFile() : document_(new (std::nothrow) Document()) {}

// Defined here because unique_ptr needs the complete Document type to delete it.
IniFile::~IniFile() = default;

void IniFile::Release() { delete this; }

// path_ survives, so SaveFile without a path still goes to the earlier file.
void IniFile::Reset() { document_->ini.Reset(); }

int IniFile::LoadFile(const char* path, int utf8) {
  std::uint32_t size = 0;
  void* data = ReadWholeFile(path, &size);
  if (data == nullptr) return 0;
  int result = LoadData(data, size, utf8);
  // SetPath refuses a path of MAX_PATH bytes or more. The load still counts as a success then, and
  // the earlier path stays in place.
  if (result) SetPath(path);
  // SimpleIni works on its own copy of the text, so the file's bytes can go at once.
  FreeFileData(data);
  return result;
}

int IniFile::LoadData(const void* data, std::uint32_t size, int utf8) {
  CSimpleIniA& ini = document_->ini;
  ini.SetUnicode(utf8 == 1);  // takes effect only while nothing is loaded
  return ini.LoadData(static_cast<const char*>(data), size) >= 0 ? 1 : 0;
}

int IniFile::SetPath(const char* path) {
  if (path == nullptr || *path == '\0' || std::strlen(path) >= sizeof path_) return 0;
  std::memcpy(path_, path, std::strlen(path) + 1);
  return 1;
}

int IniFile::SaveFile(const char* path) {
  const char* target = path != nullptr && *path != '\0' ? path : path_;
  if (*target == '\0') return 0;
  return document_->ini.SaveFile(platform::OsPath(target).c_str(), true) >= 0 ? 1 : 0;
}

int IniFile::Delete(const char* section, const char* key, int removeEmpty) {
  // A null key removes the whole section.
  return document_->ini.Delete(section, key, removeEmpty != 0) ? 1 : 0;
}

int IniFile::SetInt(const char* section, const char* key, long value) {
  char text[64];
  std::snprintf(text, sizeof text, "%ld", value);
  return SetValue(section, key, text);
}

long IniFile::GetInt(const char* section, const char* key, long fallback) {
  // Null as the inner fallback tells a missing key from one that is present, whose text is
  // converted even when it is empty.
  const char* text = GetValue(section, key, nullptr);
  return text != nullptr ? CAtol(text) : fallback;
}

int IniFile::SetFloat(const char* section, const char* key, float value) {
  char text[32];
  // "%f" writes the locale's decimal point; the file always gets '.'.
  int n = std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
  // 1234.5 becomes "1234.500000". 1e30 would need 38 characters, so it is refused and the document
  // stays as it was, rather than getting a shortened number.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof text) return 0;
  for (char* p = text; *p; ++p) {
    if (*p == ',') *p = '.';
  }
  return SetValue(section, key, text);
}

float IniFile::GetFloat(const char* section, const char* key, float fallback) {
  const char* text = GetValue(section, key, nullptr);
  return text != nullptr ? static_cast<float>(CAtof(text)) : fallback;
}

int IniFile::SetValue(const char* section, const char* key, const char* value) {
  if (section == nullptr) return 0;
  // The final false adds the value beside those the key already has, and GetValue goes on giving
  // the first. To replace a value, delete the key before setting it.
  return document_->ini.SetValue(section, key, value, nullptr, false) >= 0 ? 1 : 0;
}

// A found value points into the document, so it must not be used after Reset, Release or the
// deletion of its key.
const char* IniFile::GetValue(const char* section, const char* key, const char* fallback) {
  return document_->ini.GetValue(section, key, fallback);
}

int IniFile::GetSectionCount() {
  CSimpleIniA::TNamesDepend sections;
  document_->ini.GetAllSections(sections);
  return static_cast<int>(sections.size());
}

int IniFile::GetKeyCount(const char* section) {
  // SimpleIni answers -1 for a missing section, and counts a key with several values once.
  int count = document_->ini.GetSectionSize(section);
  return count > 0 ? count : 0;
}

int IniFile::GetValueCount(const char* section, const char* key) {
  CSimpleIniA::TNamesDepend values;
  document_->ini.GetAllValues(section, key, values);
  return static_cast<int>(values.size());
}
