// A sound library of another version than the engine takes (2.4): it exports only the call
// that says so.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::uint32_t BASS_GetVersion() { return 0x02040000; }
