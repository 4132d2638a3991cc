/*
 * Keeps tables of samples, streams and channels, and mixes their voices into stereo 16-bit output
 * for an SDL device or a direct caller of Mix. A sample is loaded in one call or built with
 * SampleCreate and then SampleCreateDone; SampleGetChannel lends out one of its slots as a
 * channel, while a stream's handle is its own channel. Calls on a channel go through FindChannel,
 * which turns either kind of handle into a voice, and SDL's thread reads the same voices in Mix.
 * One mutex guards this state, and it is released before the device is unpaused or closed.
 */
#include "platform/audio/audio_system.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace platform {

namespace {

// The limits are inclusive and hold for device 0 too, since Mix uses the output rate even when no
// device is open.
constexpr DWORD kMinOutputRate = 8000;
constexpr DWORD kMaxOutputRate = 192000;

// At least one channel keeps the frame size above zero for later divisions, and a max of at least
// one gives SampleGetChannel a slot to choose from.
bool ValidFormat(DWORD frequency, DWORD channels, DWORD max) {
  return frequency >= static_cast<DWORD>(SoundDecoder::kMinRate) &&
         frequency <= static_cast<DWORD>(SoundDecoder::kMaxRate) && channels >= 1 && channels <= 2 && max >= 1 &&
         max <= AudioSystem::kMaxPlaybacks;
}

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card ALSA writes a dozen error lines to standard error while SDL looks for a
// device; the engine logs the one line that matters. The handler is set in the library SDL
// loads later (the same instance), which stays loaded for that reason.
void QuietAlsa() {
  // The static's initialiser runs once, on the first attempt to open a device; its value means
  // nothing.
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    // A missing library is no error: there is no handler to replace, and SDL may still find
    // another driver.
    if (alsa == nullptr) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    auto setHandler = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (setHandler != nullptr) setHandler(IgnoreAlsaError);
    return true;
  }();
  (void)done;
}

}  // namespace

AudioSystem& AudioSystem::Instance() {
  static AudioSystem system;
  return system;
}

bool AudioSystem::Init(int device, DWORD frequency) {
  std::uint32_t opened;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (initialised_ || frequency < kMinOutputRate || frequency > kMaxOutputRate) return false;
    // Device 0 skips OpenDevice and leaves device_ at 0; a number such as 2 fails before anything
    // is opened.
    if (device != 0 && ((device != -1 && device != 1) || !OpenDevice(frequency))) return false;
    initialised_ = true;
    // Set before the device is unpaused below, so the first callback already mixes at this rate.
    // SDL opens devices paused.
    outputRate_ = frequency;
    opened = device_;
  }
  // SDL's own lock is held around the callback, which takes ours: so ours is not held here.
  if (opened != 0) SDL_PauseAudioDevice(opened, 0);
  return true;
}

// The device must be real: SDL's dummy driver plays nothing, so it counts as no device.
// SDL's audio stays started after a failed open: quitting it waits for its threads, which
// Free does at the end instead of start-up.
bool AudioSystem::OpenDevice(DWORD frequency) {
  QuietAlsa();
  // The flag stays set when a later step fails, so another Init does not start the subsystem again
  // and one quit balances one start.
  if (!sdlAudio_) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    sdlAudio_ = true;
  }
  const char* driver = SDL_GetCurrentAudioDriver();
  if (driver == nullptr || std::strcmp(driver, "dummy") == 0) return false;
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(frequency);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = DeviceCallback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The last argument allows no format changes, so SDL converts for the hardware and the callback
  // gets exactly what was asked for; that is why the obtained spec is not read. SDL returns 0 on
  // failure, the same value that stands for no device here.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return device_ != 0;
}

// The id is taken and cleared in one locked step, so a second call, such as the destructor's after
// Free, finds 0 and does nothing.
void AudioSystem::CloseDevice() {
  std::uint32_t device;
  {
    std::lock_guard<std::mutex> guard(lock_);
    device = device_;
    device_ = 0;
  }
  if (device == 0) return;
  // Closing waits for the callback, which takes the lock: so the lock is not held here.
  SDL_CloseAudioDevice(device);
}

void AudioSystem::QuitSdlAudio() {
  bool started;
  {
    std::lock_guard<std::mutex> guard(lock_);
    started = sdlAudio_;
    sdlAudio_ = false;
  }
  if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioSystem::DeviceCallback(void* self, std::uint8_t* stream, int length) {
  std::size_t bytes = length > 0 ? static_cast<std::size_t>(length) : 0;
  // A frame is two 16-bit values: 4096 bytes make 1024 frames.
  std::size_t frames = bytes / (2 * sizeof(std::int16_t));
  // Mix writes whole frames only, so clearing first leaves silence in any bytes after the last
  // one.
  std::memset(stream, 0, bytes);
  static_cast<AudioSystem*>(self)->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

// The answer can be out of date once the lock is released, so SampleLoad and StreamCreate test the
// flag again before they add to a table.
bool AudioSystem::IsInitialised() {
  std::lock_guard<std::mutex> guard(lock_);
  return initialised_;
}

bool AudioSystem::Free() {
  // The device goes first, so no callback can be running when the voices and their sources are
  // destroyed. Both calls come before the initialised test, as a failed Init may have left SDL's
  // audio started.
  CloseDevice();
  QuitSdlAudio();
  std::lock_guard<std::mutex> guard(lock_);
  if (!initialised_) return false;
  channels_.clear();
  samples_.clear();
  streams_.clear();
  pending_.reset();
  sampleVolume_ = streamVolume_ = 1.0f;
  initialised_ = false;
  return true;
}

// Clears only the playing flags. Handles and positions stay, so ChannelPlay without restart
// carries on from where the sound stopped.
bool AudioSystem::Stop() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!initialised_) return false;
  for (auto& [handle, sample] : samples_) {
    for (Slot& slot : sample->slots) slot.voice.playing = false;
  }
  for (auto& [handle, stream] : streams_) stream->voice.playing = false;
  return true;
}

bool AudioSystem::SetConfig(DWORD option, DWORD value) {
  std::lock_guard<std::mutex> guard(lock_);
  // Values above 100 count as 100: 40 gives 0.4 and 250 gives 1.0. Mix reads the result for each
  // block, so sounds already playing change too.
  float volume = static_cast<float>(std::min<DWORD>(value, 100)) / 100.0f;
  if (option == BASS_CONFIG_GVOL_SAMPLE) {
    sampleVolume_ = volume;
  } else if (option == BASS_CONFIG_GVOL_STREAM) {
    streamVolume_ = volume;
  } else {
    return false;
  }
  return true;
}

// The caller holds the lock. Handles are unique across all three tables, because FindChannel
// accepts a channel or a stream and must not confuse them. Zero is skipped when the counter wraps,
// as it means failure.
DWORD AudioSystem::NewHandle() {
  do {
    ++lastHandle_;
  } while (lastHandle_ == 0 || samples_.count(lastHandle_) || streams_.count(lastHandle_) ||
           channels_.count(lastHandle_));
  return lastHandle_;
}

std::unique_ptr<AudioSystem::Sample> AudioSystem::MakeSample(std::vector<std::int16_t> data, DWORD frequency,
                                                             int channels, DWORD max, DWORD flags) {
  auto sample = std::make_unique<Sample>();
  // The data must be in its final place before the source is built on a pointer into it, and must
  // not be resized afterwards.
  sample->data = std::move(data);
  const DWORD frameBytes = static_cast<DWORD>(channels) * sizeof(std::int16_t);
  // The division drops values that do not fill a frame: 6 bytes of stereo give one frame, and the
  // info then records 4 bytes.
  const DWORD frames = static_cast<DWORD>(sample->data.size() * sizeof(std::int16_t) / frameBytes);
  sample->source = std::make_unique<PcmSource>(sample->data.data(), frames, channels);
  sample->info = {frequency, 100, 0, flags | (channels == 1 ? BASS_SAMPLE_MONO : 0), frames * frameBytes, max};
  // One slot for each playback allowed at once. The vector keeps this size, so slot indices and
  // voice pointers stay good for the sample's life.
  sample->slots.resize(max);
  for (Slot& slot : sample->slots) ResetVoice(slot.voice, *sample);
  return sample;
}

void AudioSystem::ResetVoice(Voice& voice, const Sample& sample) const {
  // Starting from a fresh Voice discards whatever the slot's previous channel had set, such as its
  // volume, rate or loop.
  voice = Voice{};
  voice.source = sample.source.get();
  voice.rate = sample.info.freq;
  voice.volume = static_cast<float>(sample.info.volume) / 100.0f;
  voice.pan = static_cast<float>(sample.info.pan) / 100.0f;
  voice.loop = (sample.info.flags & BASS_SAMPLE_LOOP) != 0;
}

// Decoding runs without the lock, so a long sound does not hold up the mixer. Free may run
// meanwhile, hence the second test of initialised_ before the sample is added.
HSAMPLE AudioSystem::SampleLoad(const void* data, DWORD length, DWORD max, DWORD flags) {
  if (max < 1 || max > kMaxPlaybacks || !IsInitialised()) return 0;
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(data, length);
  if (!decoder) return 0;
  std::vector<std::int16_t> pcm;
  const int channels = decoder->Channels();
  try {
    // The byte limit is passed as frames: 64 MiB is 16777216 stereo frames or 33554432 mono ones.
    if (!decoder->ReadAll(pcm, kMaxSampleBytes / (static_cast<DWORD>(channels) * sizeof(std::int16_t)))) return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
  auto sample = MakeSample(std::move(pcm), static_cast<DWORD>(decoder->Rate()), channels, max, flags);
  std::lock_guard<std::mutex> guard(lock_);
  if (!initialised_) return 0;
  HSAMPLE handle = NewHandle();
  samples_.emplace(handle, std::move(sample));
  return handle;
}

void* AudioSystem::SampleCreate(DWORD length, DWORD frequency, DWORD channels, DWORD max, DWORD flags) {
  if (!ValidFormat(frequency, channels, max) || length < channels * sizeof(std::int16_t) ||
      length > kMaxSampleBytes) {
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (!initialised_) return nullptr;
  try {
    // Room for every byte asked for, though a partial last frame is never played.
    std::vector<std::int16_t> data((static_cast<std::size_t>(length) + 1) / 2);
    // Replaces a sample still waiting for SampleCreateDone, which makes the pointer returned for
    // it invalid.
    pending_ = MakeSample(std::move(data), frequency, static_cast<int>(channels), max, flags);
  } catch (const std::bad_alloc&) {
    // Drops any earlier pending sample as well, so SampleCreateDone after this failure returns 0
    // instead of registering the old one.
    pending_.reset();
    return nullptr;
  }
  // The caller writes its sound here. SampleCreateDone moves only the owning pointer, so this
  // address stays valid until the sample is freed.
  return pending_->data.data();
}

HSAMPLE AudioSystem::SampleCreateDone() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!initialised_ || !pending_) return 0;
  HSAMPLE handle = NewHandle();
  samples_.emplace(handle, std::move(pending_));
  return handle;
}

bool AudioSystem::SampleGetInfo(HSAMPLE sample, BASS_SAMPLE* info) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = samples_.find(sample);
  if (it == samples_.end() || info == nullptr) return false;
  *info = it->second->info;
  return true;
}

// A channel that is not playing, else (when the sample allows it) the quietest playing one.
HCHANNEL AudioSystem::SampleGetChannel(HSAMPLE handle, bool onlyNew) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = samples_.find(handle);
  if (it == samples_.end()) return 0;
  Sample& sample = *it->second;
  // A channel handed out but not yet started counts as free. With a max of 1, a second call before
  // ChannelPlay takes the same slot and the first handle stops working.
  auto slot = std::find_if(sample.slots.begin(), sample.slots.end(), [](const Slot& s) { return !s.voice.playing; });
  if (slot == sample.slots.end()) {
    if (onlyNew || !(sample.info.flags & BASS_SAMPLE_OVER_VOL)) return 0;
    // Compares the channels' own volumes; on a tie the earliest slot wins, so 0.8, 0.3, 0.3 picks
    // the second.
    slot = std::min_element(sample.slots.begin(), sample.slots.end(),
                            [](const Slot& a, const Slot& b) { return a.voice.volume < b.voice.volume; });
  }
  // The old handle must go, or its holder could still control the new sound in this slot.
  if (slot->channel != 0) channels_.erase(slot->channel);
  ResetVoice(slot->voice, sample);
  slot->channel = NewHandle();
  channels_.emplace(slot->channel, ChannelRef{handle, static_cast<std::size_t>(slot - sample.slots.begin())});
  return slot->channel;
}

bool AudioSystem::SampleFree(HSAMPLE handle) {
  std::lock_guard<std::mutex> guard(lock_);
  auto it = samples_.find(handle);
  if (it == samples_.end()) return false;
  // Channels are removed before their sample, because FindChannel looks the sample up with at(),
  // which throws when it is gone.
  for (const Slot& slot : it->second->slots) {
    if (slot.channel != 0) channels_.erase(slot.channel);
  }
  samples_.erase(it);
  return true;
}

HSTREAM AudioSystem::StreamCreate(const void* data, DWORD length, DWORD flags) {
  if (!IsInitialised()) return 0;
  std::unique_ptr<SoundDecoder> decoder = SoundDecoder::Open(data, length);
  if (!decoder) return 0;
  auto stream = std::make_unique<Stream>();
  stream->source = std::make_unique<StreamSource>(std::move(decoder));
  stream->flags = flags | (stream->source->Channels() == 1 ? BASS_SAMPLE_MONO : 0);
  // Voice and source live in the same heap object, so the pointer survives the move into the
  // table.
  stream->voice.source = stream->source.get();
  stream->voice.rate = static_cast<std::uint32_t>(stream->source->Rate());
  stream->voice.loop = (flags & BASS_SAMPLE_LOOP) != 0;
  std::lock_guard<std::mutex> guard(lock_);
  if (!initialised_) return 0;
  HSTREAM handle = NewHandle();
  streams_.emplace(handle, std::move(stream));
  return handle;
}

bool AudioSystem::StreamFree(HSTREAM handle) {
  std::lock_guard<std::mutex> guard(lock_);
  return streams_.erase(handle) > 0;
}

// The caller holds the lock. The result points into the tables, so it is valid only until the
// sample or stream is freed. A sample's own handle is not a channel and gives a null voice.
AudioSystem::Channel AudioSystem::FindChannel(DWORD handle) {
  if (auto c = channels_.find(handle); c != channels_.end()) {
    Sample& sample = *samples_.at(c->second.sample);
    return {&sample.slots[c->second.slot].voice, sample.info.freq, sample.source->Channels(), sample.info.flags,
            nullptr};
  }
  if (auto s = streams_.find(handle); s != streams_.end()) {
    Stream& stream = *s->second;
    return {&stream.voice, static_cast<DWORD>(stream.source->Rate()), stream.source->Channels(), stream.flags,
            stream.source.get()};
  }
  return {};
}

// Rate and flags are those of the sound itself; changes made by ChannelSetAttributes or
// ChannelSetFlags do not show.
bool AudioSystem::ChannelGetInfo(DWORD handle, BASS_CHANNELINFO* info) {
  std::lock_guard<std::mutex> guard(lock_);
  Channel channel = FindChannel(handle);
  if (channel.voice == nullptr || info == nullptr) return false;
  *info = {channel.rate, static_cast<DWORD>(channel.channels), channel.flags};
  return true;
}

std::uint64_t AudioSystem::ChannelGetLength(DWORD handle) {
  std::lock_guard<std::mutex> guard(lock_);
  Channel channel = FindChannel(handle);
  if (channel.voice == nullptr) return ~std::uint64_t{0};
  const std::uint64_t frames = channel.voice->source->Length();
  const std::uint64_t frameBytes = static_cast<std::uint64_t>(channel.channels) * sizeof(std::int16_t);
  // Dividing the maximum first detects a product that would overflow; unknown and overflowing
  // lengths both give the all-ones error value.
  if (frames == FrameSource::kUnknownLength || frames > ~std::uint64_t{0} / frameBytes) return ~std::uint64_t{0};
  return frames * frameBytes;
}

// The decoding runs without the lock: the device never reads a stream that cannot play, and
// the table's calls all come from one thread.
DWORD AudioSystem::ChannelGetData(DWORD handle, void* buffer, DWORD length) {
  StreamSource* source;
  std::size_t frameBytes;
  {
    std::lock_guard<std::mutex> guard(lock_);
    Channel channel = FindChannel(handle);
    if (channel.stream == nullptr || !(channel.flags & BASS_STREAM_DECODE) || buffer == nullptr) return ~DWORD{0};
    source = channel.stream;
    frameBytes = static_cast<std::size_t>(channel.channels) * sizeof(std::int16_t);
  }
  constexpr std::size_t kChunkFrames = 4096;
  // Two values per frame is enough for mono and stereo. Copying from here by bytes puts no
  // alignment demand on the caller's buffer.
  std::vector<std::int16_t> chunk(kChunkFrames * 2);
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  // done never passes length, so the unsigned subtraction cannot wrap. Only whole frames are
  // written: a stereo request for 10 bytes yields at most 8.
  while (length - done >= frameBytes) {
    std::size_t frames = std::min(kChunkFrames, (length - done) / frameBytes);
    std::size_t n = source->Read(chunk.data(), frames);
    std::memcpy(out + done, chunk.data(), n * frameBytes);
    done += n * frameBytes;
    // A short read ends the loop, and the count so far is returned, which is 0 if nothing was
    // left.
    if (n < frames) break;
  }
  return static_cast<DWORD>(done);
}

bool AudioSystem::ChannelSetAttributes(DWORD handle, int frequency, int volume, int pan) {
  std::lock_guard<std::mutex> guard(lock_);
  Channel channel = FindChannel(handle);
  if (channel.voice == nullptr) return false;
  Voice& voice = *channel.voice;
  // Zero restores the sound's own rate, and kKeepFrequency leaves the current one. Anything else
  // is clamped, so 50 becomes 100.
  if (frequency == 0) {
    voice.rate = channel.rate;
  } else if (frequency != kKeepFrequency) {
    voice.rate = static_cast<std::uint32_t>(std::clamp(frequency, kMinChannelRate, kMaxChannelRate));
  }
  if (volume != kKeepVolume) voice.volume = static_cast<float>(std::clamp(volume, 0, 100)) / 100.0f;
  if (pan != kKeepPan) voice.pan = static_cast<float>(std::clamp(pan, -100, 100)) / 100.0f;
  return true;
}

bool AudioSystem::ChannelSetFlags(DWORD handle, DWORD flags) {
  std::lock_guard<std::mutex> guard(lock_);
  Channel channel = FindChannel(handle);
  if (channel.voice == nullptr) return false;
  channel.voice->loop = (flags & BASS_SAMPLE_LOOP) != 0;
  return true;
}

bool AudioSystem::ChannelPlay(DWORD handle, bool restart) {
  std::lock_guard<std::mutex> guard(lock_);
  Channel channel = FindChannel(handle);
  // Decoding streams are refused because ChannelGetData reads their decoder without the lock,
  // which would clash with the mixer.
  if (channel.voice == nullptr || (channel.stream != nullptr && (channel.flags & BASS_STREAM_DECODE))) return false;
  if (restart) channel.voice->position = 0;
  channel.voice->playing = true;
  return true;
}

void AudioSystem::Mix(std::int16_t* out, std::size_t frames) {
  // Held for the whole block, so no sample or stream can be freed while its voice is being read.
  std::lock_guard<std::mutex> guard(lock_);
  // Zeroes the sums and reuses the buffer's memory once it has grown to the block size. Adding in
  // float lets loud voices exceed the 16-bit range until the single clamp at the end.
  accum_.assign(frames * 2, 0.0f);
  for (auto& [handle, sample] : samples_) {
    for (Slot& slot : sample->slots) MixVoice(slot.voice, accum_.data(), frames, outputRate_, sampleVolume_);
  }
  for (auto& [handle, stream] : streams_) {
    MixVoice(stream->voice, accum_.data(), frames, outputRate_, streamVolume_);
  }
  ClampToS16(accum_.data(), out, frames * 2);
}

}  // namespace platform
