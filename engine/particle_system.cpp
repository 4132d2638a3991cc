/*
 * Simulates an emitter and its particles and draws them through a Painter. Update ages the
 * emitter, moves or removes the living particles and then spawns new ones; Render queues the
 * survivors as tinted sprites. Living particles fill the first count_ places of a fixed array,
 * without a lasting order. Update dirties the rectangles where particles were, and Render those
 * where they are now, so both are needed for a clean picture. prevX_ and prevY_ hold the emitter's
 * earlier place, so that a moving emitter spreads new particles along its path.
 */
#include "engine/particle_system.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>
#include <utility>

#include "engine/runtime.h"

namespace {

constexpr float kHalfPi = std::numbers::pi_v<float> / 2;

// 1 / sqrt(d) by the bit trick and one Newton step; 0 for a particle at the emitter, whose
// offset is 0, so its unit vector is 0 too.
float InverseSqrt(float d) {
  std::uint32_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  bits = 0x5F3759DF - (bits >> 1);
  float y;
  std::memcpy(&y, &bits, sizeof y);
  // For d = 0 the estimate is huge but finite, so multiplying it by the zero offset gives 0 and
  // not NaN.
  return y * (1.5f - 0.4999f * d * y * y);
}

// Truncation towards 0 that saturates, so a particle flung out of range (or gone NaN) lands
// far outside the painter and is dropped at the next render.
std::int32_t TruncateToInt(double v) {
  // Written as a negation so that NaN, which fails every comparison, is caught here and never
  // reaches the cast.
  if (!(v > INT_MIN)) return INT_MIN;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<std::int32_t>(v);
}

std::int32_t SaturatedAdd(std::int32_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT_MIN, INT_MAX));
}

// A colour component of 0.0 to 1.0 as a byte; values beyond the range are held at its ends.
ARGB ColourByte(float c) {
  // 0.5 becomes 127.5 and is cut to 127. The negated test below also turns NaN into 0.
  const float scaled = c * 255.0f;
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255u : static_cast<ARGB>(scaled);
}

// A component from its start value to start + (end - start) x variance, and its change per
// second that reaches end at the end of life.
void StartColour(float start, float end, float variance, float life, float* value, float* change) {
  *value = RandomFloat(start, start + (end - start) * variance);
  *change = life > 0.0f ? (end - *value) / life : 0.0f;
}

}  // namespace

ParticleSystem::ParticleSystem(Painter* painter, const void* params, std::uint32_t size, const AnimFrameInfo& sprite,
                               std::int32_t hotX, std::int32_t hotY)
    : painter_(painter), sprite_(sprite), hotX_(hotX), hotY_(hotY) {
  // Copies no more than params_ can hold; a shorter block leaves the remaining fields as they were
  // initialised.
  if (params != nullptr) std::memcpy(&params_, params, std::min<std::size_t>(size, sizeof params_));
}

// Without kill only the emission ends, and living particles run out their lives in later updates.
// With kill their rectangles are made dirty first, so that their pictures disappear.
void ParticleSystem::Stop(BOOL kill) {
  age_ = kStopped;
  if (!kill) return;
  for (int i = 0; i < count_; ++i) InvalidateParticle(particles_[i]);
  count_ = 0;
}

void ParticleSystem::MoveTo(float x, float y, BOOL moveParticles) {
  if (moveParticles) {
    const float dx = x - x_;
    const float dy = y - y_;
    // Only the exact positions move. drawX and drawY keep the old place, so the next Update still
    // dirties what was drawn there.
    for (int i = 0; i < count_; ++i) {
      particles_[i].x += dx;
      particles_[i].y += dy;
    }
    prevX_ += dx;
    prevY_ += dy;
  } else if (age_ == kStopped) {
    prevX_ = x;
    prevY_ = y;
  } else {
    prevX_ = x_;
    prevY_ = y_;
  }
  x_ = x;
  y_ = y;
}

void ParticleSystem::Fire() { age_ = params_.lifetime == kEndless ? kEndless : 0.0f; }

void ParticleSystem::FireAt(float x, float y) {
  // Stopping first makes MoveTo take its stopped branch, so no path is drawn from the old
  // position. Particles already alive stay.
  Stop(0);
  MoveTo(x, y, 0);
  Fire();
}

void ParticleSystem::Update(float dt) {
  // The emitter ages before the spawning step, so the update in which its lifetime ends emits
  // nothing.
  if (age_ >= 0.0f) {
    age_ += dt;
    if (age_ >= params_.lifetime) age_ = kStopped;
  }

  for (int i = 0; i < count_;) {
    Particle& p = particles_[i];
    // Must come before Advance changes the drawing position, or the old picture would not be
    // redrawn.
    InvalidateParticle(p);
    p.age += dt;
    if (p.age >= p.life) {
      RemoveParticle(i);  // the last one takes its place and is looked at next
      continue;
    }
    Advance(&p, dt);
    ++i;
  }

  if (age_ != kStopped) {
    // The fraction is carried over so that low rates still emit: at 50 per second and dt 0.016,
    // 0.8 gives no particle, and the next 1.6 gives one and leaves 0.6.
    const float wanted = static_cast<float>(params_.emission) * dt + remainder_;
    const float whole = std::trunc(wanted);
    remainder_ = std::isfinite(wanted) ? wanted - whole : 0.0f;
    // Limited before the cast, since a float beyond int range must not be converted. Particles
    // that find the array full are dropped, not carried over.
    int n = whole > 0.0f ? static_cast<int>(std::min(whole, static_cast<float>(kMaxParticles))) : 0;
    for (; n > 0 && count_ < kMaxParticles; --n) Spawn(&particles_[count_++]);
  }

  // The path has been used up; an emitter that is not moved again spawns around one point.
  prevX_ = x_;
  prevY_ = y_;
}

void ParticleSystem::Advance(Particle* p, float dt) const {
  const float dx = p->x - x_;
  const float dy = p->y - y_;
  const float r = InverseSqrt(dx * dx + dy * dy);
  const float ux = dx * r;
  const float uy = dy * r;
  // Radial acceleration acts along the unit vector away from the emitter, tangential at a right
  // angle to it. For a particle straight to the right (ux 1, uy 0), radial changes vx and
  // tangential changes vy.
  p->vx += (ux * p->radial - uy * p->tangential) * dt;
  p->vy += (uy * p->radial + ux * p->tangential) * dt;
  p->vy += p->gravity * dt;
  // The velocity is a step per update, not per second.
  p->x += p->vx;
  p->y += p->vy;
  p->r += p->dr * dt;
  p->g += p->dg * dt;
  p->b += p->db * dt;
  p->a += p->da * dt;
  SetDrawingPosition(p);
}

void ParticleSystem::Spawn(Particle* p) {
  const ParticleParams& q = params_;
  p->age = 0.0f;
  p->life = RandomFloat(q.lifeMin, q.lifeMax);
  // One factor for both axes keeps the point on the line between the two emitter places; the
  // offsets then scatter it by up to 2 each way.
  const float along = RandomFloat(0.0f, 1.0f);
  p->x = prevX_ + (x_ - prevX_) * along + RandomFloat(-2.0f, 2.0f);
  p->y = prevY_ + (y_ - prevY_) * along + RandomFloat(-2.0f, 2.0f);

  // Direction 0 points up, because y grows downwards, and the spread is centred on it: a spread of
  // 0.5 gives 0.25 to either side.
  float angle = q.direction - kHalfPi + RandomFloat(0.0f, q.spread) - q.spread / 2;
  // Adds the angle from the present place back to the earlier one, and the half pi cancels the one
  // above. Moving right gives atan2(0, negative) = pi, so direction 0 sprays to the left, behind
  // the emitter.
  if (q.relative != 0) angle += std::atan2(prevY_ - y_, prevX_ - x_) + kHalfPi;
  const float speed = RandomFloat(q.speedMin, q.speedMax);
  p->vx = std::cos(angle) * speed;
  p->vy = std::sin(angle) * speed;

  p->gravity = RandomFloat(q.gravityMin, q.gravityMax);
  p->radial = RandomFloat(q.radialMin, q.radialMax);
  p->tangential = RandomFloat(q.tangentialMin, q.tangentialMax);
  // Needs the life drawn above. From 1 to 0 with variance 0.5 the value starts between 0.5 and 1;
  // at 0.8 with a life of 2 seconds it changes by -0.4 per second.
  StartColour(q.startR, q.endR, q.colourVariance, p->life, &p->r, &p->dr);
  StartColour(q.startG, q.endG, q.colourVariance, p->life, &p->g, &p->dg);
  StartColour(q.startB, q.endB, q.colourVariance, p->life, &p->b, &p->db);
  StartColour(q.startA, q.endA, q.alphaVariance, p->life, &p->a, &p->da);
  p->sprite = sprite_;
  SetDrawingPosition(p);
}

void ParticleSystem::SetDrawingPosition(Particle* p) const {
  // Truncated first, then shifted by the hot spot: x 100.7 with hot spot 8 gives 92. Negating in
  // 64 bits keeps the smallest int from overflowing.
  p->drawX = SaturatedAdd(TruncateToInt(p->x), -static_cast<std::int64_t>(hotX_));
  p->drawY = SaturatedAdd(TruncateToInt(p->y), -static_cast<std::int64_t>(hotY_));
}

void ParticleSystem::InvalidateParticle(const Particle& p) const {
  const RECT rect = {p.drawX, p.drawY, SaturatedAdd(p.drawX, p.sprite.w), SaturatedAdd(p.drawY, p.sprite.h)};
  painter_->Invalidate(&rect);
}

// Fills the gap with the last particle, so callers must look at the same index again and not use a
// reference to the removed one.
void ParticleSystem::RemoveParticle(int index) { particles_[index] = particles_[--count_]; }

void ParticleSystem::Render() {
  const std::uint32_t previousMode = painter_->SetBlendMode(blendMode_);
  const int width = painter_->GetWidth();
  const int height = painter_->GetHeight();
  for (int i = 0; i < count_;) {
    const Particle& p = particles_[i];
    // A particle wholly outside is removed for good, even if it would have come back. With a
    // sprite 32 wide, drawX -33 is removed and -32 is kept.
    if (p.drawX < -p.sprite.w || p.drawY < -p.sprite.h || p.drawX > width || p.drawY > height) {
      RemoveParticle(i);
      continue;
    }
    InvalidateParticle(p);
    // Alpha is the top byte, then red, green and blue: 1, 1, 0.5 and 0 give 0xFFFF7F00.
    const ARGB tint = ColourByte(p.a) << 24 | ColourByte(p.r) << 16 | ColourByte(p.g) << 8 | ColourByte(p.b);
    painter_->DrawImage(nullptr, p.drawX, p.drawY, 0, 0, tint, &p.sprite);
    ++i;
  }
  // Puts back the mode found at the start, so that later drawing on the painter is not affected.
  painter_->SetBlendMode(previousMode);
}

std::uint8_t ParticleSystem::SetBlendMode(std::uint8_t mode) { return std::exchange(blendMode_, mode); }

std::uint32_t ParticleSystem::SetValue(std::uint32_t value) { return std::exchange(value_, value); }

// Points at the live block: a change takes effect at the next Update or spawn, while particles
// already born keep the values they drew.
ParticleParams* ParticleSystem::GetParams() { return &params_; }

int ParticleSystem::GetParticleCount() { return count_; }

float ParticleSystem::GetAge() { return age_; }
