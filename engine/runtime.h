// The engine's runtime: start-up and shut-down, the log function, paths and random numbers.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

using platform::HINSTANCE;

inline constexpr std::uint32_t ENGINE_API_VERSION = 0x020603F8;  // 2.6.1016

inline constexpr int LOG_INFO = 0;
inline constexpr int LOG_WARNING = 1;
inline constexpr int LOG_ERROR = 2;

inline constexpr std::size_t MAX_PATH = 260;

struct EngineParams {
  std::uint32_t noLogger = 0;
  std::uint32_t reserved = 0;
  std::uint32_t soundOn = 0;
  std::uint32_t flashOn = 0;
  const char* logName = nullptr;
  const char* soundModule = nullptr;
  const char* flashModule = nullptr;
};

int EngineStartup(std::uint32_t version, HINSTANCE module, EngineParams* params, const char* banner);
int EngineShutdown(const char* text);

void EngineLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

int CreateLogger(const char* baseName, std::uint32_t console, std::uint32_t timeStamped);

// Fills the module record (handle, program folder) and sets the work directory to the program
// folder. Start-up does it; the process entry does it first, before it resolves any name.
int InitModuleRecord(HINSTANCE module);
HINSTANCE GetModuleInstance();
// The program folder as kept in the module record, ending with a separator.
const char* GetProgramFolder();
const char* GetWorkPath();
int SetWorkPath(const char* dir);

// Resolves name against the work directory. A relative name is built in one shared buffer
// (valid until the next call); an absolute name is answered as the same pointer. A result
// that does not fit MAX_PATH is refused: the answer is null and out is left alone.
const char* MakePath(const char* name, char* out = nullptr);
// The worker of MakePath; out must hold MAX_PATH bytes. Null when the result does not fit.
const char* ResolvePath(const char* name, const char* base, char* out);

int RandomInt(int min, int max);
float RandomFloat(float min, float max);
// Sets the random state; start-up seeds it from the tick count.
void SeedRandom(std::uint32_t state);

bool TripleDesCrypt(std::uint8_t* out, const std::uint8_t* in, std::uint32_t length, const std::uint8_t* key,
                    int keyLength, int decrypt);
void LogStartupNotice(const char* title);
