/*
 * Resamples sounds and sums them in floating point. For each output frame MixVoice has ReadFrame
 * blend two neighbouring source frames, adds the pair scaled by the pan gains, and moves the
 * voice's position on. Because it adds to what is there, the caller zeroes the accumulator first
 * and runs ClampToS16 after the last voice.
 */
#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr std::uint64_t kOne = std::uint64_t{1} << 32;

// Puts the voice back inside a looping source; false when it cannot loop.
bool Rewind(Voice& voice) {
  std::uint64_t length = voice.source->Length();
  // A length of 2^32 or more, kUnknownLength included, would overflow the shift below.
  if (!voice.loop || length == 0 || length >= kOne) return false;
  // The remainder keeps the overshoot: position 100.25 in a sound of 100 frames becomes 0.25.
  voice.position %= length << 32;
  return true;
}

// The source frame at the voice's position, as a stereo pair; false at the end.
bool ReadFrame(Voice& voice, float* out) {
  FrameSource& source = *voice.source;
  std::uint64_t index = voice.position >> 32;
  float a[2] = {};
  float b[2] = {};
  if (!source.Frame(index, a)) {
    // Rewinding waits for a failed read, since that read may be what teaches a stream its length.
    if (!Rewind(voice)) return false;
    index = voice.position >> 32;
    if (!source.Frame(index, a)) return false;
  }
  if (!source.Frame(index + 1, b) && !(voice.loop && source.Frame(0, b))) {
    b[0] = a[0];
    b[1] = a[1];
  }
  float t = static_cast<float>(voice.position & (kOne - 1)) * (1.0f / 4294967296.0f);
  int last = source.Channels() > 1 ? 1 : 0;
  out[0] = a[0] + (b[0] - a[0]) * t;
  out[1] = a[last] + (b[last] - a[last]) * t;
  return true;
}

}  // namespace

bool PcmSource::Frame(std::uint64_t index, float* out) {
  if (index >= frames_) return false;
  const std::int16_t* frame = data_ + index * static_cast<std::uint64_t>(channels_);
  for (int c = 0; c < channels_; ++c) out[c] = frame[c];
  return true;
}

StereoGain PanGains(float volume, float pan) {
  pan = std::clamp(pan, -1.0f, 1.0f);
  // A pan of 0.25 gives 0.75 of the volume on the left and all of it on the right.
  return {volume * (pan > 0.0f ? 1.0f - pan : 1.0f), volume * (pan < 0.0f ? 1.0f + pan : 1.0f)};
}

void MixVoice(Voice& voice, float* accum, std::size_t frames, std::uint32_t outputRate, float gain) {
  if (!voice.playing || voice.source == nullptr || outputRate == 0) return;
  // A 22050 Hz voice on a 44100 Hz output moves on by 0x80000000, half a source frame.
  const std::uint64_t step = (std::uint64_t{voice.rate} << 32) / outputRate;
  const StereoGain g = PanGains(voice.volume * gain, voice.pan);
  for (std::size_t i = 0; i < frames; ++i) {
    float frame[2];
    if (!ReadFrame(voice, frame)) {
      voice.playing = false;
      return;
    }
    accum[2 * i] += frame[0] * g.left;
    accum[2 * i + 1] += frame[1] * g.right;
    voice.position += step;
  }
}

void ClampToS16(const float* accum, std::int16_t* out, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    float v = std::nearbyint(std::clamp(accum[i], -32768.0f, 32767.0f));
    out[i] = static_cast<std::int16_t>(v);
  }
}

}  // namespace platform
