// The engine's sound: effects (samples, each sounding up to 4 times at once on channels of
// their own) and streams, through the sound library's table of calls. Without an output
// device the library is initialised silent and no effect or stream is ever created.
#pragma once
#include <cstdint>

#include "platform/audio/audio_api.h"

using platform::HCHANNEL;
using platform::HSAMPLE;
using platform::HSTREAM;

// 1 when sound is usable (or silent for want of a device) or was already initialised; 0 when
// the library cannot be had or has the wrong version. A null or empty path names "BASS.DLL".
int SoundInit(const char* modulePath, std::uint32_t frequency);
int SoundShutdown();

// size 0: nameOrData is a file name read through LoadFileData; otherwise it is size bytes of
// a sound file in memory, which stay the caller's. 0 on failure.
HSAMPLE LoadEffect(const void* nameOrData, std::uint32_t size);
// Plays the effect once from the start with its own settings; 0 when nothing plays.
HCHANNEL PlayEffectDefault(HSAMPLE effect);
// volume 0 .. 100, pan -100 .. 100, rate a factor on the effect's own frequency.
HCHANNEL PlayEffect(HSAMPLE effect, int volume, int pan, float rate, int loop);
void FreeEffect(HSAMPLE effect);

// As LoadEffect. The bytes of a stream made from memory must live as long as the stream;
// a file's bytes are kept here until the stream is freed.
HSTREAM LoadStream(const void* nameOrData, std::uint32_t size);
void FreeStream(HSTREAM stream);

// Where SoundInit gets the library's table: from the named module file unless a test says
// otherwise. The loader gets the module name tried and answers null when it cannot be loaded.
// Entries left null fail. A null loader restores the module file.
using SoundModuleLoader = const platform::AudioApi* (*)(const char* moduleName);
void SetSoundModuleLoader(SoundModuleLoader loader);
