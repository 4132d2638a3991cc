// The sound library the engine calls: a table of its entry points, so that a test can put
// any of them out of order. The library is the module "bass.dll" (bass.so), which exports each
// entry point under its name in the table; the engine binds them by name. It plays through
// our own mixer on an SDL audio device; without a usable device (none, or SDL's dummy driver)
// only the no-sound device (number 0) opens, on which sounds load and play but are never heard.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace platform {

using HSAMPLE = DWORD;
using HSTREAM = DWORD;
using HCHANNEL = DWORD;  // a playing sample; a stream is its own channel

inline constexpr DWORD kAudioVersion = 0x02030000;  // 2.3

// Flags of samples, streams and channels.
inline constexpr DWORD BASS_SAMPLE_MONO = 0x2;
inline constexpr DWORD BASS_SAMPLE_LOOP = 0x4;
inline constexpr DWORD BASS_SAMPLE_OVER_VOL = 0x10000;  // a full sample takes over its quietest channel
inline constexpr DWORD BASS_STREAM_DECODE = 0x200000;   // read with ChannelGetData, never played

// BASS_SetConfig options: global volumes 0 .. 100.
inline constexpr DWORD BASS_CONFIG_GVOL_SAMPLE = 4;
inline constexpr DWORD BASS_CONFIG_GVOL_STREAM = 5;

// ChannelSetAttributes values that leave the current setting.
inline constexpr int kKeepFrequency = -1;  // 0 restores the sound's own frequency
inline constexpr int kKeepVolume = -1;
inline constexpr int kKeepPan = -101;

struct BASS_SAMPLE {
  DWORD freq;    // default playback rate
  DWORD volume;  // 0 .. 100
  int pan;       // -100 .. 100
  DWORD flags;
  DWORD length;  // bytes of 16-bit data
  DWORD max;     // simultaneous playbacks
};

struct BASS_CHANNELINFO {
  DWORD freq;
  DWORD chans;
  DWORD flags;
};

// Every result of 0 is a failure; lengths are bytes. Sounds are read from memory only
// (mem must be nonzero) and the bytes of a stream must live as long as the stream.
struct AudioApi {
  DWORD (*BASS_GetVersion)();
  int (*BASS_Init)(int device, DWORD freq, DWORD flags, HWND window, const void* clsid);
  int (*BASS_Free)();
  int (*BASS_Stop)();
  int (*BASS_SetConfig)(DWORD option, DWORD value);
  HSAMPLE (*BASS_SampleLoad)(int mem, const void* file, DWORD offset, DWORD length, DWORD max, DWORD flags);
  // The zeroed buffer of a new sample (16-bit interleaved), made by BASS_SampleCreateDone.
  void* (*BASS_SampleCreate)(DWORD length, DWORD freq, DWORD chans, DWORD max, DWORD flags);
  HSAMPLE (*BASS_SampleCreateDone)();
  int (*BASS_SampleGetInfo)(HSAMPLE sample, BASS_SAMPLE* info);
  HCHANNEL (*BASS_SampleGetChannel)(HSAMPLE sample, int onlyNew);
  int (*BASS_SampleFree)(HSAMPLE sample);
  HSTREAM (*BASS_StreamCreateFile)(int mem, const void* file, DWORD offset, DWORD length, DWORD flags);
  int (*BASS_StreamFree)(HSTREAM stream);
  int (*BASS_ChannelGetInfo)(DWORD channel, BASS_CHANNELINFO* info);
  // Bytes of 16-bit data; ~0 when unknown.
  std::uint64_t (*BASS_ChannelGetLength)(DWORD channel);
  // Decoding streams only: the next bytes, as many as there are up to length; ~0 on failure.
  DWORD (*BASS_ChannelGetData)(DWORD channel, void* buffer, DWORD length);
  int (*BASS_ChannelSetAttributes)(DWORD channel, int freq, int volume, int pan);
  int (*BASS_ChannelSetFlags)(DWORD channel, DWORD flags);
  int (*BASS_ChannelPlay)(DWORD channel, int restart);
};

// Calls visit(name, entry) for each entry point of the table, with the name it is exported by.
template <typename Visit>
void ForEachAudioEntry(AudioApi& api, Visit&& visit) {
  visit("BASS_GetVersion", api.BASS_GetVersion);
  visit("BASS_Init", api.BASS_Init);
  visit("BASS_Free", api.BASS_Free);
  visit("BASS_Stop", api.BASS_Stop);
  visit("BASS_SetConfig", api.BASS_SetConfig);
  visit("BASS_SampleLoad", api.BASS_SampleLoad);
  visit("BASS_SampleCreate", api.BASS_SampleCreate);
  visit("BASS_SampleCreateDone", api.BASS_SampleCreateDone);
  visit("BASS_SampleGetInfo", api.BASS_SampleGetInfo);
  visit("BASS_SampleGetChannel", api.BASS_SampleGetChannel);
  visit("BASS_SampleFree", api.BASS_SampleFree);
  visit("BASS_StreamCreateFile", api.BASS_StreamCreateFile);
  visit("BASS_StreamFree", api.BASS_StreamFree);
  visit("BASS_ChannelGetInfo", api.BASS_ChannelGetInfo);
  visit("BASS_ChannelGetLength", api.BASS_ChannelGetLength);
  visit("BASS_ChannelGetData", api.BASS_ChannelGetData);
  visit("BASS_ChannelSetAttributes", api.BASS_ChannelSetAttributes);
  visit("BASS_ChannelSetFlags", api.BASS_ChannelSetFlags);
  visit("BASS_ChannelPlay", api.BASS_ChannelPlay);
}

// The library's table for code linked with it directly (the tests; the static library
// "audio"), the same functions the module exports.
const AudioApi& BuiltInAudioApi();

// The built-in table whose BASS_Init opens the no-sound device for any device asked for and
// reports success: sounds load and play unheard, and tests drive the mixer by hand.
const AudioApi& SilentAudioApi();

}  // namespace platform
