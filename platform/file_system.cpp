#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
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

std::string Folded(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::int64_t Nanoseconds(const timespec& t) { return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

// A folder's names by their case-folded form, as read at one state of the folder.
struct Listing {
  dev_t device = 0;
  ino_t inode = 0;
  std::int64_t modified = 0;  // the later of the folder's mtime and ctime
  bool trusted = false;  // read long enough after the folder's last change
  std::unordered_map<std::string, std::string> names;
};

// Every miss on disk looks its name up again without regard to case, and a skin's resources
// miss on disk by the thousand before the packs are asked, so folder listings are remembered.
// A listing is used again only while the folder still has the same identity and times: any
// entry made, removed or renamed in it moves them, so a file that appears is found at once.
// A listing read in the same tick of the file system's clock as the folder's last change could
// miss a change made in that tick without moving the times, so it is read again until the
// folder's change is older than the file system's timestamp step (whole seconds when the
// times carry no fraction).
class ListingCache {
 public:
  bool Match(const std::string& dir, const struct stat& st, const std::string& component, std::string& found) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = listings_.find(dir);
    if (it != listings_.end() && Current(it->second, st)) return Find(it->second, component, found);
    Listing listing;
    if (!Read(dir, st, listing)) return false;
    const bool ok = Find(listing, component, found);
    if (listing.trusted) Keep(dir, std::move(listing));
    return ok;
  }

 private:
  // Bounds on what is remembered; past them the cache starts again.
  static constexpr std::size_t kMaxFolders = 256;
  static constexpr std::size_t kMaxNames = 65536;

  static std::int64_t Modified(const struct stat& st) { return std::max(Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim)); }

  static bool Current(const Listing& listing, const struct stat& st) {
    return listing.device == st.st_dev && listing.inode == st.st_ino && listing.modified == Modified(st);
  }

  static bool Find(const Listing& listing, const std::string& component, std::string& found) {
    auto name = listing.names.find(Folded(component));
    if (name == listing.names.end()) return false;
    found = name->second;
    return true;
  }

  static bool Read(const std::string& dir, const struct stat& st, Listing& listing) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) return false;
    while (dirent* e = readdir(d)) {
      listing.names.try_emplace(Folded(e->d_name), e->d_name);
    }
    closedir(d);
    listing.device = st.st_dev;
    listing.inode = st.st_ino;
    listing.modified = Modified(st);
    const bool fineTimes = st.st_mtim.tv_nsec != 0 || st.st_ctim.tv_nsec != 0;
    const std::int64_t step = fineTimes ? 20'000'000 : 2'000'000'000;
    listing.trusted = listing.modified + step < Nanoseconds(now);
    return true;
  }

  void Keep(const std::string& dir, Listing listing) {
    auto old = listings_.find(dir);
    if (old != listings_.end()) {
      names_ -= old->second.names.size();
      listings_.erase(old);
    }
    if (listing.names.size() > kMaxNames) return;
    if (listings_.size() >= kMaxFolders || names_ + listing.names.size() > kMaxNames) {
      listings_.clear();
      names_ = 0;
    }
    names_ += listing.names.size();
    listings_.emplace(dir, std::move(listing));
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Listing> listings_;
  std::size_t names_ = 0;
};

ListingCache& Listings() {
  static ListingCache cache;
  return cache;
}

// Finds the entry of dir (whose lstat is st) whose name equals component without regard to
// ASCII case.
bool MatchInDirectory(const std::string& dir, const struct stat& st, const std::string& component,
                      std::string& found) {
  if (component == "." || component == "..") return false;
  const std::string folder = dir.empty() ? "." : dir;
  struct stat target = st;
  if (S_ISLNK(st.st_mode) && stat(folder.c_str(), &target) != 0) return false;
  if (!S_ISDIR(target.st_mode)) return false;
  return Listings().Match(folder, target, component, found);
}

std::string Joined(const std::string& dir, const std::string& part) {
  if (dir.empty()) return part;
  return dir.back() == '/' ? dir + part : dir + "/" + part;
}

// Splits path into the longest leading part that exists as written (its lstat in st) and the
// components after it; false when not even the start of the path exists.
bool SplitAtExisting(const std::string& path, std::string& prefix, std::vector<std::string>& rest, struct stat& st) {
  prefix = path;
  while (lstat(prefix.empty() ? "." : prefix.c_str(), &st) != 0) {
    if (prefix.empty() || prefix == "/") return false;
    std::size_t slash = prefix.find_last_of('/');
    std::string part = slash == std::string::npos ? prefix : prefix.substr(slash + 1);
    if (!part.empty()) rest.push_back(part);
    if (slash == std::string::npos) {
      prefix.clear();
    } else {
      prefix.erase(slash == 0 ? 1 : slash);
    }
  }
  std::reverse(rest.begin(), rest.end());
  return true;
}

// Only the components after the part that exists are looked up, from the deepest folder
// down, so a miss costs a few status calls and no folder read once its folder is listed. A
// component that exists as written is taken as written.
std::string CaseInsensitiveLookup(const std::string& path) {
  std::string resolved;
  std::vector<std::string> rest;
  struct stat st;
  if (!SplitAtExisting(path, resolved, rest, st)) return path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    std::string candidate = Joined(resolved, rest[i]);
    struct stat next;
    if (i == 0 || lstat(candidate.c_str(), &next) != 0) {
      std::string match;
      if (!MatchInDirectory(resolved, st, rest[i], match)) return path;
      candidate = Joined(resolved, match);
      if (lstat(candidate.c_str(), &next) != 0) return path;
    }
    resolved = std::move(candidate);
    st = next;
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

int OpenFreshFile(const char* osPath, unsigned mode) {
  struct stat st;
  if (lstat(osPath, &st) == 0 && !(S_ISREG(st.st_mode) && st.st_nlink == 1) && unlink(osPath) != 0) return -1;
  // Emptied only once it is known to be a plain file of one name: O_TRUNC would empty a second
  // link's file. Whatever takes the name meanwhile is refused: O_NOFOLLOW for a link,
  // O_NONBLOCK so that a FIFO without a reader fails at once instead of waiting for one.
  const int fd = open(osPath, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 || ftruncate(fd, 0) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::FILE* CreateFreshFile(const char* name) {
  std::string path = OsPath(name);
  if (path.empty()) return nullptr;
  int fd = OpenFreshFile(path.c_str(), 0644);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) close(fd);
  return file;
}

}  // namespace platform
