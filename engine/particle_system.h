// A 2D particle emitter: every particle is a tinted copy of one sprite frame, drawn through a
// painter. Only Painter::CreateParticleSystem makes one; its caller owns it.
#pragma once
#include <cstdint>

#include "engine/animation.h"
#include "engine/painter.h"

// The emitter's parameters; colour components run from 0.0 to 1.0.
struct ParticleParams {
  std::uint32_t reserved;  // read by nothing
  std::int32_t emission;   // particles per second
  float lifetime;          // of the system, seconds; -1.0 = endless
  float lifeMin, lifeMax;  // of a particle, seconds
  float direction;         // radians
  float spread;            // radians
  std::int32_t relative;   // non-zero: direction relative to the emitter's movement
  float speedMin, speedMax;
  float gravityMin, gravityMax;
  float radialMin, radialMax;
  float tangentialMin, tangentialMax;
  float startR, startG, startB, startA;
  float endR, endG, endB, endA;
  float alphaVariance;
  float colourVariance;
};
static_assert(sizeof(ParticleParams) == 104);

struct Particle {
  AnimFrameInfo sprite;
  std::int32_t drawX, drawY;  // the position less the hot spot, where the sprite goes
  float x, y;
  float vx, vy;
  float gravity;
  float radial;
  float tangential;
  float r, g, b, a;
  float dr, dg, db, da;  // colour change per second
  float age;
  float life;
};

class ParticleSystem {
 public:
  static constexpr int kMaxParticles = 500;
  static constexpr float kStopped = -2.0f;  // ages with a meaning of their own
  static constexpr float kEndless = -1.0f;

  // Copies at most sizeof(ParticleParams) bytes of params (the rest stays 0); starts stopped,
  // with no particles.
  ParticleSystem(Painter* painter, const void* params, std::uint32_t size, const AnimFrameInfo& sprite,
                 std::int32_t hotX, std::int32_t hotY);
  ParticleSystem(const ParticleSystem&) = delete;
  ParticleSystem& operator=(const ParticleSystem&) = delete;

  // Slot 0.
  virtual ~ParticleSystem() = default;
  // Slot 1: no more emission; with kill the particles go too (their places made dirty).
  virtual void Stop(BOOL kill);
  // Slot 2: with moveParticles the particles follow the move; otherwise a running system
  // spawns along the path from the old position.
  virtual void MoveTo(float x, float y, BOOL moveParticles);
  // Slot 3.
  virtual void Fire();
  // Slot 4: stops (the particles live on), moves there and fires.
  virtual void FireAt(float x, float y);
  // Slot 5: dt in seconds.
  virtual void Update(float dt);
  // Slot 6: draws in the system's blend mode; particles wholly outside the painter go.
  virtual void Render();
  // Slot 7: answers the previous mode.
  virtual std::uint8_t SetBlendMode(std::uint8_t mode);
  // Slot 8: a word kept for the caller; answers the previous one.
  virtual std::uint32_t SetValue(std::uint32_t value);
  // Slot 9.
  virtual ParticleParams* GetParams();
  // Slot 10.
  virtual int GetParticleCount();
  // Slot 11: kStopped, kEndless while running without end, else seconds since fired.
  virtual float GetAge();

  // The live particles, for inspection.
  const Particle* GetParticles() const { return particles_; }

 private:
  void Spawn(Particle* p);
  void Advance(Particle* p, float dt) const;
  void SetDrawingPosition(Particle* p) const;
  void InvalidateParticle(const Particle& p) const;
  void RemoveParticle(int index);

  Painter* painter_;
  AnimFrameInfo sprite_;
  std::uint32_t value_ = 0;
  std::int32_t hotX_, hotY_;
  ParticleParams params_{};
  std::uint8_t blendMode_ = 0;
  float prevX_ = 0, prevY_ = 0;
  float x_ = 0, y_ = 0;
  Particle particles_[kMaxParticles];
  int count_ = 0;
  float remainder_ = 0;
  float age_ = kStopped;
};
