// The settings wrapper: one SimpleIni document (GBK text kept as it is, several values per
// key, multi-line values) and the file it was last loaded from.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/runtime.h"

class IniFile {
 public:
  static IniFile* Create();

  virtual void Release();
  // Empties the document: sections, keys, values and loaded data.
  virtual void Reset();
  // Reads the file of the local disk by that path and adds it to the document; on success
  // the path is kept for SaveFile.
  virtual int LoadFile(const char* path, int utf8);
  // Adds the text to the document; utf8 == 1 sets UTF-8 storage while nothing is loaded.
  virtual int LoadData(const void* data, std::uint32_t size, int utf8);
  virtual int SetPath(const char* path);
  // Writes to path, or to the kept path when path is null or empty.
  virtual int SaveFile(const char* path);
  virtual int Delete(const char* section, const char* key, int removeEmpty);
  virtual int SetInt(const char* section, const char* key, long value);
  virtual long GetInt(const char* section, const char* key, long fallback);
  virtual int SetFloat(const char* section, const char* key, float value);
  virtual float GetFloat(const char* section, const char* key, float fallback);
  virtual int SetValue(const char* section, const char* key, const char* value);
  // The key's first value, or fallback when the section or key is missing.
  virtual const char* GetValue(const char* section, const char* key, const char* fallback);
  virtual int GetSectionCount();
  // 0 when the section is missing.
  virtual int GetKeyCount(const char* section);
  // 0 when the section or key is missing.
  virtual int GetValueCount(const char* section, const char* key);
  virtual ~IniFile();

  IniFile(const IniFile&) = delete;
  IniFile& operator=(const IniFile&) = delete;

 private:
  struct Document;

  IniFile();

  std::unique_ptr<Document> document_;
  char path_[MAX_PATH] = {};
};
