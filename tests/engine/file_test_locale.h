// Switches LC_NUMERIC to a locale whose decimal point is a comma, for tests that prove
// numbers are read and written the "C" way whatever the process locale is. The locale is
// compiled once per process into a temporary folder (the system may have none installed).
#pragma once
#include <clocale>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/support/temp_dir.h"

namespace file_test {

class CommaLocale {
 public:
  CommaLocale() {
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous_ = current != nullptr ? current : "C";
    active_ = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr ||
              (Build() && std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr);
  }
  ~CommaLocale() { std::setlocale(LC_NUMERIC, previous_.c_str()); }
  CommaLocale(const CommaLocale&) = delete;
  CommaLocale& operator=(const CommaLocale&) = delete;

  bool active() const { return active_; }

 private:
  static bool Build() {
    static std::unique_ptr<test_support::TempDir> dir;
    if (dir) return false;
    dir = std::make_unique<test_support::TempDir>();
    std::string command = "localedef -i de_DE -f UTF-8 '" + dir->path() + "de_DE.UTF-8' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 && !dir->Exists("de_DE.UTF-8/LC_NUMERIC")) return false;
    return setenv("LOCPATH", dir->path().c_str(), 1) == 0;
  }

  std::string previous_;
  bool active_ = false;
};

}  // namespace file_test
