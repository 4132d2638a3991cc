/*
 * Fills tables of plain function pointers with thin wrappers that pass their calls to the single
 * AudioSystem instance. The wrappers drop arguments the system does not take, turn int switches
 * into bool and refuse sounds that are not in memory. The two tables differ only in BASS_Init and
 * drive the same AudioSystem, so state set through one is seen through the other.
 */
#include "platform/audio/audio_api.h"

#include "platform/audio/audio_system.h"

namespace platform {

namespace {

AudioSystem& System() { return AudioSystem::Instance(); }

DWORD GetVersion() { return kAudioVersion; }

int Init(int device, DWORD freq, DWORD, HWND, const void*) { return System().Init(device, freq); }

// Passes device 0 whatever was asked for, and AudioSystem::Init opens no device for 0. It still
// fails when the system is already initialised or the rate is out of range.
int InitSilent(int, DWORD freq, DWORD, HWND, const void*) { return System().Init(0, freq); }

int Free() { return System().Free(); }

int Stop() { return System().Stop(); }

int SetConfig(DWORD option, DWORD value) { return System().SetConfig(option, value); }

const void* At(const void* file, DWORD offset) { return static_cast<const unsigned char*>(file) + offset; }

HSAMPLE SampleLoad(int mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags) {
  // With mem zero, file is not a pointer to sound bytes, so nothing is read and 0, the failure
  // handle, is returned.
  if (!mem || file == nullptr) return 0;
  return System().SampleLoad(At(file, offset), length, max, flags);
}

void* SampleCreate(DWORD length, DWORD freq, DWORD chans, DWORD max, DWORD flags) {
  return System().SampleCreate(length, freq, chans, max, flags);
}

HSAMPLE SampleCreateDone() { return System().SampleCreateDone(); }

int SampleGetInfo(HSAMPLE sample, BASS_SAMPLE* info) { return System().SampleGetInfo(sample, info); }

HCHANNEL SampleGetChannel(HSAMPLE sample, int onlyNew) { return System().SampleGetChannel(sample, onlyNew != 0); }

int SampleFree(HSAMPLE sample) { return System().SampleFree(sample); }

HSTREAM StreamCreateFile(int mem, const void* file, DWORD offset, DWORD length, DWORD flags) {
  if (!mem || file == nullptr) return 0;
  return System().StreamCreate(At(file, offset), length, flags);
}

int StreamFree(HSTREAM stream) { return System().StreamFree(stream); }

int ChannelGetInfo(DWORD channel, BASS_CHANNELINFO* info) { return System().ChannelGetInfo(channel, info); }

std::uint64_t ChannelGetLength(DWORD channel) { return System().ChannelGetLength(channel); }

DWORD ChannelGetData(DWORD channel, void* buffer, DWORD length) {
  return System().ChannelGetData(channel, buffer, length);
}

int ChannelSetAttributes(DWORD channel, int freq, int volume, int pan) {
  return System().ChannelSetAttributes(channel, freq, volume, pan);
}

int ChannelSetFlags(DWORD channel, DWORD flags) { return System().ChannelSetFlags(channel, flags); }

int ChannelPlay(DWORD channel, int restart) { return System().ChannelPlay(channel, restart != 0); }

// An entry left out of this list would be a null pointer, and calling it through the table would
// crash.
constexpr AudioApi kBuiltIn = {
    .BASS_GetVersion = GetVersion,
    .BASS_Init = Init,
    .BASS_Free = Free,
    .BASS_Stop = Stop,
    .BASS_SetConfig = SetConfig,
    .BASS_SampleLoad = SampleLoad,
    .BASS_SampleCreate = SampleCreate,
    .BASS_SampleCreateDone = SampleCreateDone,
    .BASS_SampleGetInfo = SampleGetInfo,
    .BASS_SampleGetChannel = SampleGetChannel,
    .BASS_SampleFree = SampleFree,
    .BASS_StreamCreateFile = StreamCreateFile,
    .BASS_StreamFree = StreamFree,
    .BASS_ChannelGetInfo = ChannelGetInfo,
    .BASS_ChannelGetLength = ChannelGetLength,
    .BASS_ChannelGetData = ChannelGetData,
    .BASS_ChannelSetAttributes = ChannelSetAttributes,
    .BASS_ChannelSetFlags = ChannelSetFlags,
    .BASS_ChannelPlay = ChannelPlay,
};

// Copies the whole built-in table and swaps one entry, so an entry added to kBuiltIn reaches the
// silent table too.
AudioApi MakeSilent() {
  AudioApi api = kBuiltIn;
  api.BASS_Init = InitSilent;
  return api;
}

}  // namespace

const AudioApi& BuiltInAudioApi() { return kBuiltIn; }

const AudioApi& SilentAudioApi() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const AudioApi silent = MakeSilent();
  return silent;
}

}  // namespace platform
