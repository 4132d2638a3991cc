// A search of one folder for the names that match a pattern.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace platform {

class DirectorySearch {
 public:
  // Lists the folder of pattern (GBK, either separator). Its last component is matched
  // without regard to ASCII case, '*' standing for any run of characters and '?' for one
  // character. Names come back in GBK, sorted. False when the folder cannot be read.
  bool Open(const char* pattern);
  // The next match that is not a directory; false when none is left.
  bool Next(std::string& name);
  void Close();
  bool IsOpen() const { return open_; }

 private:
  std::string folder_;  // OS path of the folder, ending with '/'
  std::vector<std::string> names_;  // OS names of the matches
  std::size_t next_ = 0;
  bool open_ = false;
};

// True when name (GBK) matches pattern (GBK) as DirectorySearch matches.
bool MatchesPattern(const char* pattern, const char* name);

}  // namespace platform
