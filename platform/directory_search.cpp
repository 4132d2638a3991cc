/*
 * Finds the names in one folder that match a wildcard pattern and hands them out one at a time.
 * Open splits the pattern into folder and name part, reads the whole folder and keeps the matches
 * sorted. Next walks that stored list, so entries created later are not seen, and passes over
 * directories. Matching works on GBK text, while the list holds OS names for the file calls.
 */
#include "platform/directory_search.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/file_system.h"
#include "platform/gbk.h"

namespace platform {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameChar(const char* a, const char* an, const char* b, const char* bn) {
  if (an - a != bn - b) return false;
  // Case is folded for single bytes only: a trail byte can have the value of an ASCII letter, and
  // folding it would make two different characters equal.
  if (an - a == 1) return Lower(*a) == Lower(*b);
  return std::equal(a, an, b);
}

// Matches character by character, so that '?' takes a whole double-byte character.
bool Match(const char* p, const char* n) {
  while (*p) {
    if (*p == '*') {
      while (*p == '*') ++p;
      if (*p == '\0') return true;
      // Tries the rest of the pattern at each character: "*.c" against "a.c" fails at "a.c" and
      // succeeds at ".c".
      for (const char* rest = n; *rest; rest = gbk::NextChar(rest)) {
        if (Match(p, rest)) return true;
      }
      return false;
    }
    if (*n == '\0') return false;
    const char* pn = gbk::NextChar(p);
    const char* nn = gbk::NextChar(n);
    if (!(*p == '?' && pn - p == 1) && !SameChar(p, pn, n, nn)) return false;
    p = pn;
    n = nn;
  }
  return *n == '\0';
}

// The position after the last separator that is not inside a double-byte character.
std::size_t NameStart(const char* pattern) {
  std::size_t start = 0;
  for (const char* p = pattern; *p;) {
    const char* next = gbk::NextChar(p);
    if (next - p == 1 && (*p == '\\' || *p == '/')) start = static_cast<std::size_t>(next - pattern);
    p = next;
  }
  return start;
}

}  // namespace

bool MatchesPattern(const char* pattern, const char* name) { return Match(pattern, name); }

bool DirectorySearch::Open(const char* pattern) {
  Close();
  if (pattern == nullptr || *pattern == '\0') return false;
  std::size_t start = NameStart(pattern);
  std::string folder(pattern, start);
  std::string namePattern(pattern + start);
  folder_ = folder.empty() ? std::string() : OsPath(folder.c_str());
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';

  DIR* dir = opendir(folder_.empty() ? "." : folder_.c_str());
  if (dir == nullptr) return false;
  while (dirent* entry = readdir(dir)) {
    std::string gbkName = gbk::FromUtf8(entry->d_name);
    // The OS name is kept because its GBK form may hold '?' for unconvertible characters and would
    // no longer lead to the file.
    if (Match(namePattern.c_str(), gbkName.c_str())) names_.push_back(entry->d_name);
  }
  closedir(dir);
  std::sort(names_.begin(), names_.end());
  open_ = true;
  return true;
}

bool DirectorySearch::Next(std::string& name) {
  while (open_ && next_ < names_.size()) {
    const std::string& osName = names_[next_++];
    struct stat st;
    std::string path = folder_ + osName;
    // stat follows links, so a link to a directory is passed over too; a name whose stat fails is
    // still returned.
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    name = gbk::FromUtf8(osName);
    return true;
  }
  return false;
}

void DirectorySearch::Close() {
  folder_.clear();
  names_.clear();
  next_ = 0;
  open_ = false;
}

}  // namespace platform
