// The sanitizers' settings for a child process that loads the web engine. This toolchain's
// leak scan cannot stop such a process (it crashes on the dynamic thread-local storage of the
// engine's libraries), so its leaks go unchecked; memory errors and undefined behaviour are
// still caught. Outside a sanitizer build the setting means nothing.
#pragma once

namespace test_support {

inline constexpr char kWebEngineSanitizers[] = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1";

}  // namespace test_support
