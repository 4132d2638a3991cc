/*
 * Gives the audio system a plain C interface: nearly every function forwards its arguments to the
 * one AudioSystem instance and returns its answer. The same functions are gathered into a table
 * for directly linked code, and a second table differs only in how it initialises. Both tables
 * drive that single instance, so devices, samples and streams opened through one are visible
 * through the other.
 */
#include "platform/audio/audio_api.h"

#include "platform/audio/audio_system.h"

// The library's entry points, exported by the module under the names the engine binds.
#define SH_AUDIO_EXPORT extern "C" __attribute__((visibility("default")))

using platform::AudioSystem;
using platform::DWORD;
using platform::HCHANNEL;
using platform::HSAMPLE;
using platform::HSTREAM;

namespace {

AudioSystem& System() { return AudioSystem::Instance(); }

// The cast to a byte pointer makes the offset count bytes. Callers check for null first, since
// adding an offset would hide a null pointer.
const void* At(const void* file, DWORD offset) { return static_cast<const unsigned char*>(file) + offset; }

// Has the signature of BASS_Init so that it fits the same table slot. The requested device is
// dropped: a call with device 1 at 44100 becomes Init(0, 44100).
int InitSilent(int, DWORD freq, DWORD, platform::HWND, const void*) { return System().Init(0, freq); }

}  // namespace

// Answers from a constant without touching the audio system, so it works before BASS_Init.
SH_AUDIO_EXPORT DWORD BASS_GetVersion() { return platform::kAudioVersion; }

SH_AUDIO_EXPORT int BASS_Init(int device, DWORD freq, DWORD, platform::HWND, const void*) {
  // The flags, window and class id are accepted for the sake of the signature and ignored.
  return System().Init(device, freq);
}

SH_AUDIO_EXPORT int BASS_Free() { return System().Free(); }

SH_AUDIO_EXPORT int BASS_Stop() { return System().Stop(); }

SH_AUDIO_EXPORT int BASS_SetConfig(DWORD option, DWORD value) { return System().SetConfig(option, value); }

SH_AUDIO_EXPORT HSAMPLE BASS_SampleLoad(int mem, const void* file, DWORD offset, DWORD length, DWORD max,
                                        DWORD flags) {
  if (!mem || file == nullptr) return 0;
  // The offset is used up here, so the loader sees only a start and a length: offset 100 with
  // length 500 covers bytes 100 to 599.
  return System().SampleLoad(At(file, offset), length, max, flags);
}

SH_AUDIO_EXPORT void* BASS_SampleCreate(DWORD length, DWORD freq, DWORD chans, DWORD max, DWORD flags) {
  return System().SampleCreate(length, freq, chans, max, flags);
}

// Takes no handle, so the sample begun by BASS_SampleCreate is remembered inside the audio system
// between the two calls.
SH_AUDIO_EXPORT HSAMPLE BASS_SampleCreateDone() { return System().SampleCreateDone(); }

SH_AUDIO_EXPORT int BASS_SampleGetInfo(HSAMPLE sample, platform::BASS_SAMPLE* info) {
  return System().SampleGetInfo(sample, info);
}

SH_AUDIO_EXPORT HCHANNEL BASS_SampleGetChannel(HSAMPLE sample, int onlyNew) {
  // Any nonzero onlyNew counts as true, as C callers expect; restart in BASS_ChannelPlay is
  // treated the same way.
  return System().SampleGetChannel(sample, onlyNew != 0);
}

SH_AUDIO_EXPORT int BASS_SampleFree(HSAMPLE sample) { return System().SampleFree(sample); }

SH_AUDIO_EXPORT HSTREAM BASS_StreamCreateFile(int mem, const void* file, DWORD offset, DWORD length, DWORD flags) {
  if (!mem || file == nullptr) return 0;
  return System().StreamCreate(At(file, offset), length, flags);
}

SH_AUDIO_EXPORT int BASS_StreamFree(HSTREAM stream) { return System().StreamFree(stream); }

SH_AUDIO_EXPORT int BASS_ChannelGetInfo(DWORD channel, platform::BASS_CHANNELINFO* info) {
  return System().ChannelGetInfo(channel, info);
}

SH_AUDIO_EXPORT std::uint64_t BASS_ChannelGetLength(DWORD channel) { return System().ChannelGetLength(channel); }

SH_AUDIO_EXPORT DWORD BASS_ChannelGetData(DWORD channel, void* buffer, DWORD length) {
  return System().ChannelGetData(channel, buffer, length);
}

SH_AUDIO_EXPORT int BASS_ChannelSetAttributes(DWORD channel, int freq, int volume, int pan) {
  return System().ChannelSetAttributes(channel, freq, volume, pan);
}

SH_AUDIO_EXPORT int BASS_ChannelSetFlags(DWORD channel, DWORD flags) { return System().ChannelSetFlags(channel, flags); }

SH_AUDIO_EXPORT int BASS_ChannelPlay(DWORD channel, int restart) { return System().ChannelPlay(channel, restart != 0); }

namespace platform {

namespace {

// Designated initialisers must follow the order of the fields in AudioApi, and an entry left out
// would become a null pointer without an error. Being constexpr, the table is ready before any
// static initialiser runs.
constexpr AudioApi kBuiltIn = {
    .BASS_GetVersion = ::BASS_GetVersion,
    .BASS_Init = ::BASS_Init,
    .BASS_Free = ::BASS_Free,
    .BASS_Stop = ::BASS_Stop,
    .BASS_SetConfig = ::BASS_SetConfig,
    .BASS_SampleLoad = ::BASS_SampleLoad,
    .BASS_SampleCreate = ::BASS_SampleCreate,
    .BASS_SampleCreateDone = ::BASS_SampleCreateDone,
    .BASS_SampleGetInfo = ::BASS_SampleGetInfo,
    .BASS_SampleGetChannel = ::BASS_SampleGetChannel,
    .BASS_SampleFree = ::BASS_SampleFree,
    .BASS_StreamCreateFile = ::BASS_StreamCreateFile,
    .BASS_StreamFree = ::BASS_StreamFree,
    .BASS_ChannelGetInfo = ::BASS_ChannelGetInfo,
    .BASS_ChannelGetLength = ::BASS_ChannelGetLength,
    .BASS_ChannelGetData = ::BASS_ChannelGetData,
    .BASS_ChannelSetAttributes = ::BASS_ChannelSetAttributes,
    .BASS_ChannelSetFlags = ::BASS_ChannelSetFlags,
    .BASS_ChannelPlay = ::BASS_ChannelPlay,
};

AudioApi MakeSilent() {
  AudioApi api = kBuiltIn;
  // Only the copy is changed; the built-in table keeps the real BASS_Init.
  api.BASS_Init = InitSilent;
  return api;
}

}  // namespace

const AudioApi& BuiltInAudioApi() { return kBuiltIn; }

const AudioApi& SilentAudioApi() {
  // Built on the first call, once even if threads race, and the returned reference stays valid
  // until the program's static objects are destroyed.
  static const AudioApi silent = MakeSilent();
  return silent;
}

}  // namespace platform
