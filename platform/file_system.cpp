#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "platform/gbk.h"

namespace platform {
namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::string ForwardSlashes(const char* name) {
  std::string out;
  for (const char* p = name; *p;) {
    const char* next = gbk::NextChar(p);
    if (next - p == 1 && *p == '\\') {
      out.push_back('/');
    } else {
      out.append(p, static_cast<std::size_t>(next - p));
    }
    p = next;
  }
  return out;
}

// Finds the entry of dir whose name equals component without regard to ASCII case.
bool MatchInDirectory(const std::string& dir, const std::string& component, std::string& found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  bool ok = false;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, component.c_str()) == 0) {
      found = e->d_name;
      ok = true;
      break;
    }
  }
  closedir(d);
  return ok;
}

std::string CaseInsensitiveLookup(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  std::string resolved = path[0] == '/' ? "/" : "";
  bool first = true;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    if (part.empty()) continue;
    std::string candidate = resolved + (first || resolved.back() == '/' ? "" : "/") + part;
    if (!Exists(candidate)) {
      std::string match;
      if (part == "." || part == ".." || !MatchInDirectory(resolved, part, match)) return path;
      candidate = resolved + (first || resolved.back() == '/' ? "" : "/") + match;
    }
    resolved = candidate;
    first = false;
  }
  return resolved;
}

}  // namespace

std::string OsPath(const char* name) {
  if (name == nullptr) return {};
  std::string path = gbk::ToUtf8(ForwardSlashes(name));
  if (path.empty() || Exists(path)) return path;
  return CaseInsensitiveLookup(path);
}

bool IsDirectory(const char* name) {
  struct stat st;
  std::string path = OsPath(name);
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::FILE* CreateFileReplacingLink(const char* name) {
  std::string path = OsPath(name);
  if (path.empty()) return nullptr;
  constexpr int kFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC;
  int fd = open(path.c_str(), kFlags, 0644);
  if (fd < 0 && errno == ELOOP && unlink(path.c_str()) == 0) fd = open(path.c_str(), kFlags | O_EXCL, 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace platform
