/*
 * Binds the audio library's entry points into one table and plays effects and streams through it.
 * SoundInit has to succeed first: until then, and again after SoundShutdown, loading and playing
 * answer 0 and freeing does nothing. Effects are handed over as samples, so their file bytes go as
 * soon as loading ends, while a stream's file bytes stay in a list until FreeStream or
 * SoundShutdown. When no output device opens, initialisation still succeeds, but both loaders then
 * answer 0.
 */
#include "engine/sound.h"

#include <forward_list>
#include <limits>
#include <type_traits>

#include "engine/file_data.h"
#include "engine/runtime.h"
#include "platform/module.h"

namespace {

using platform::AudioApi;
using platform::DWORD;

// How many playbacks of one sample may sound at once. With BASS_SAMPLE_OVER_VOL a fifth one takes
// over the quietest of the four.
constexpr DWORD kEffectPlaybacks = 4;
constexpr std::uint32_t kVersion23 = 0x0203;

struct StreamBuffer {
  HSTREAM stream;
  void* buffer;
};

platform::HMODULE g_module = nullptr;  // the library's file, while bound from one
bool g_loaded = false;
AudioApi g_api{};
bool g_noSound = false;
std::forward_list<StreamBuffer> g_streamBuffers;  // newest first

template <typename R, typename... A>
void FailWhenMissing(R (*&entry)(A...)) {
  // The lambda captures nothing, so it converts to a plain function pointer of the entry's own
  // type. Callers can then call every entry without a null test, and a stub's zero result reads as
  // a null handle, pointer or count.
  if (entry == nullptr) {
    entry = [](A...) -> R {
      if constexpr (!std::is_void_v<R>) return R{};
    };
  }
}

// A missing entry point is not reported: it answers as a failing call would.
AudioApi Bind(const AudioApi& table) {
  AudioApi api = table;
  platform::ForEachAudioEntry(api, [](const char*, auto& entry) { FailWhenMissing(entry); });
  return api;
}

// The library from its file, every entry point looked up by its name.
const AudioApi* LoadModule(const char* name) {
  platform::HMODULE module = platform::LoadLibrary(name);
  if (module == nullptr) return nullptr;
  // Static, because the caller gets a pointer to it. A later load overwrites it, while Bind works
  // on a copy.
  static AudioApi table;
  platform::ForEachAudioEntry(table, [module](const char* symbol, auto& entry) {
    entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(platform::GetProcAddress(module, symbol));
  });
  g_module = module;
  return &table;
}

SoundModuleLoader g_loader = LoadModule;

void UnloadModule() {
  platform::FreeLibrary(g_module);
  g_module = nullptr;
}

// The bytes of a sound: the caller's memory, or a file read whole (owned, freed by the caller).
struct SoundBytes {
  const void* data = nullptr;
  std::uint32_t size = 0;
  void* owned = nullptr;
};

// A size of 0 means that nameOrData is a file name; any other size means it is the sound itself in
// memory. Only the file case sets owned, so the caller's own memory is never released here.
SoundBytes GetBytes(const void* nameOrData, std::uint32_t size) {
  if (nameOrData == nullptr) return {};
  if (size != 0) return {nameOrData, size, nullptr};
  std::uint32_t fileSize = 0;
  void* data = LoadFileData(static_cast<const char*>(nameOrData), &fileSize, 0);
  return {data, fileSize, data};
}

void LogLoadFailure(const char* what, const void* nameOrData, std::uint32_t size) {
  // The size decides here too: sound bytes in memory are not a zero-terminated string and must not
  // be printed as one.
  if (size != 0) {
    EngineLog(LOG_INFO, "Can't load %s! memory size = %d", what, static_cast<int>(size));
  } else {
    EngineLog(LOG_INFO, "Can't load %s! filename = %s", what, static_cast<const char*>(nameOrData));
  }
}

// Bytes the library cannot take as a sample are decoded, and the decoded sound becomes the
// sample, held whole in the stream's own channel count.
HSAMPLE DecodeEffect(const SoundBytes& bytes, const void* nameOrData, std::uint32_t size) {
  HSTREAM stream = g_api.BASS_StreamCreateFile(1, bytes.data, 0, bytes.size, platform::BASS_STREAM_DECODE);
  if (stream == 0) return 0;
  std::uint64_t length = g_api.BASS_ChannelGetLength(stream);
  platform::BASS_CHANNELINFO info{};
  g_api.BASS_ChannelGetInfo(stream, &info);
  void* buffer = nullptr;
  // The length is in bytes and must fit a DWORD. A longer one would be cut by the cast, so the
  // buffer stays null and the failure path below runs.
  if (length <= std::numeric_limits<DWORD>::max()) {
    buffer = g_api.BASS_SampleCreate(static_cast<DWORD>(length), info.freq, info.chans, kEffectPlaybacks,
                                     info.flags | platform::BASS_SAMPLE_OVER_VOL);
  }
  if (buffer == nullptr) {
    g_api.BASS_StreamFree(stream);
    EngineLog(LOG_INFO, "Can't create sound effect: Not enough memory!");
    return 0;
  }
  // BASS_SampleCreate only hands out a buffer; the sample exists once it has been filled and
  // BASS_SampleCreateDone has returned its handle.
  g_api.BASS_ChannelGetData(stream, buffer, static_cast<DWORD>(length));
  HSAMPLE effect = g_api.BASS_SampleCreateDone();
  g_api.BASS_StreamFree(stream);
  if (effect == 0) LogLoadFailure("effect", nameOrData, size);
  return effect;
}

// The sample's frequency times the factor, kept within what an int holds (0: its own).
int ScaledFrequency(DWORD frequency, float factor) {
  double scaled = static_cast<double>(frequency) * static_cast<double>(factor);
  if (!(scaled > 0.0)) return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return static_cast<int>(scaled);
}

}  // namespace

void SetSoundModuleLoader(SoundModuleLoader loader) { g_loader = loader != nullptr ? loader : LoadModule; }

// A repeated call answers 1 and ignores its arguments until SoundShutdown has run.
int SoundInit(const char* modulePath, std::uint32_t frequency) {
  if (g_loaded) return 1;
  const char* name = modulePath != nullptr && *modulePath != '\0' ? modulePath : "BASS.DLL";
  const AudioApi* table = g_loader(name);
  if (table == nullptr) {
    EngineLog(LOG_INFO, "Can't load sound module %s!", name);
    return 0;
  }
  // This reads the table before Bind, so a missing entry is still null here; it counts as version
  // 0 and is refused. The high word must match: 0x02030001 shifted by 16 gives 0x0203.
  DWORD version = table->BASS_GetVersion != nullptr ? table->BASS_GetVersion() : 0;
  if ((version >> 16) != kVersion23) {
    EngineLog(LOG_INFO, "Incorrect sound module %s version!", name);
    UnloadModule();
    return 0;
  }
  g_api = Bind(*table);
  g_noSound = false;
  if (!g_api.BASS_Init(-1, frequency, 0, nullptr, nullptr)) {
    EngineLog(LOG_INFO, "Sound system init failed, using no sound!");
    // Device 0 is the library's "no sound" device.
    g_api.BASS_Init(0, frequency, 0, nullptr, nullptr);
    g_noSound = true;
  }
  // The global volumes of samples, streams and music.
  g_api.BASS_SetConfig(4, 100);
  g_api.BASS_SetConfig(5, 100);
  g_api.BASS_SetConfig(6, 100);
  g_loaded = true;
  return 1;
}

int SoundShutdown() {
  if (g_loaded) {
    g_api.BASS_Stop();
    g_api.BASS_Free();
    UnloadModule();
    g_loaded = false;
    g_noSound = false;
  }
  // Stream bytes go last, once the library has stopped and can no longer read them.
  for (StreamBuffer& record : g_streamBuffers) FreeFileData(record.buffer);
  g_streamBuffers.clear();
  return 1;
}

HSAMPLE LoadEffect(const void* nameOrData, std::uint32_t size) {
  if (!g_loaded || g_noSound) return 0;
  SoundBytes bytes = GetBytes(nameOrData, size);
  if (bytes.data == nullptr) return 0;
  HSAMPLE effect =
      g_api.BASS_SampleLoad(1, bytes.data, 0, bytes.size, kEffectPlaybacks, platform::BASS_SAMPLE_OVER_VOL);
  // Decoding reads the same bytes, so it must come before they are freed.
  if (effect == 0) effect = DecodeEffect(bytes, nameOrData, size);
  FreeFileData(bytes.owned);
  return effect;
}

HCHANNEL PlayEffectDefault(HSAMPLE effect) {
  if (!g_loaded) return 0;
  HCHANNEL channel = g_api.BASS_SampleGetChannel(effect, 0);
  g_api.BASS_ChannelPlay(channel, 1);
  return channel;
}

HCHANNEL PlayEffect(HSAMPLE effect, int volume, int pan, float rate, int loop) {
  if (!g_loaded) return 0;
  platform::BASS_SAMPLE info{};
  g_api.BASS_SampleGetInfo(effect, &info);
  HCHANNEL channel = g_api.BASS_SampleGetChannel(effect, 0);
  // Rate, volume, pan and looping are set before the start, so the first audible samples already
  // have them.
  g_api.BASS_ChannelSetAttributes(channel, ScaledFrequency(info.freq, rate), volume, pan);
  g_api.BASS_ChannelSetFlags(channel, loop ? platform::BASS_SAMPLE_LOOP : 0);
  g_api.BASS_ChannelPlay(channel, 1);
  return channel;
}

void FreeEffect(HSAMPLE effect) {
  if (g_loaded) g_api.BASS_SampleFree(effect);
}

HSTREAM LoadStream(const void* nameOrData, std::uint32_t size) {
  if (!g_loaded || g_noSound) return 0;
  SoundBytes bytes = GetBytes(nameOrData, size);
  if (bytes.data == nullptr) return 0;
  HSTREAM stream = g_api.BASS_StreamCreateFile(1, bytes.data, 0, bytes.size, 0);
  if (stream == 0) {
    LogLoadFailure("stream", nameOrData, size);
    FreeFileData(bytes.owned);
    return 0;
  }
  // The library reads a stream from these bytes for as long as it lives.
  if (bytes.owned != nullptr) g_streamBuffers.push_front({stream, bytes.owned});
  return stream;
}

// The stream goes before its bytes, since the library may be reading them.
void FreeStream(HSTREAM stream) {
  if (!g_loaded) return;
  g_api.BASS_StreamFree(stream);
  auto before = g_streamBuffers.before_begin();
  // The list is singly linked, so before trails one node behind it for erase_after. A stream
  // played from the caller's memory has no record, and the loop then ends without a change.
  for (auto it = g_streamBuffers.begin(); it != g_streamBuffers.end(); before = it++) {
    if (it->stream == stream) {
      FreeFileData(it->buffer);
      g_streamBuffers.erase_after(before);
      return;
    }
  }
}
