// The particle emitter: creation through the painter, firing and stopping, emission, how the
// particles move and fade, and what reaches the painter when they are drawn and made dirty.
#include "engine/particle_system.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/runtime.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Texture 7 with a 10 x 8 picture. The recording painter merely notes the texture number, so no
// such texture has to exist.
constexpr AnimFrameInfo kSprite = {7, 0, 0, 10, 8, 255};

// Records the dirty rectangles, the images and the blend modes asked of it.
class RecordingPainter : public Painter {
 public:
  struct Image {
    // Keeps whether a clip was passed, not the rectangle, since the pointer need not stay valid
    // after the call.
    bool clipped;
    int x, y, w, h;
    ARGB tint;
    AnimFrameInfo frame;
    std::uint32_t blend;
  };
  std::vector<RECT> invalidated;
  std::vector<Image> images;
  std::vector<std::uint32_t> blendCalls;
  // Starts at 2, a mode the tests do not give to a system, so that restoring it after a render can
  // be seen.
  std::uint32_t blend = 2;

  void Clear(ARGB) override {}
  int BeginScene(HSCENE) override { return 1; }
  void EndScene(BOOL) override {}
  int Present(HWND, const POINT*, const RECT*) override { return 1; }
  void DrawScene(HSCENE, int, int, int, int, int, int) override {}
  int Screenshot(const char*, std::uint8_t) override { return 0; }
  int Resize(int, int) override { return 1; }
  // Together with GetHeight this sets the 200 x 100 area outside which a render drops particles.
  int GetWidth() override { return 200; }
  int GetHeight() override { return 100; }
  void InvalidateAll() override {}
  // Reads through the pointer at once, so the system must pass a real rectangle and not null.
  void Invalidate(const RECT* rect) override { invalidated.push_back(*rect); }
  void GetDirtyRect(RECT* out) override { *out = {}; }
  void SetClip(int, int, int, int) override {}
  void GetClip(RECT* out) override { *out = {}; }
  BOOL EnableRedraw(BOOL on) override { return on; }
  // Hands back the mode that was in force, which the particle system needs for putting it back
  // after drawing.
  std::uint32_t SetBlendMode(std::uint32_t mode) override {
    blendCalls.push_back(mode);
    return std::exchange(blend, mode);
  }
  std::uint32_t GetBlendMode() override { return blend; }
  int DrawImage(const RECT* clip, int x, int y, int w, int h, ARGB tint, const AnimFrameInfo* frame) override {
    // The frame is copied, and the blend mode of this very moment is stored with it, so a test can
    // tell which mode was active for each image.
    images.push_back({clip != nullptr, x, y, w, h, tint, *frame, blend});
    return 1;
  }
  int DrawShow(const RECT*, int, int, int, int, std::uint32_t, HSHOW) override { return 1; }
  int DrawText(const RECT*, int, int, int, int, ARGB, const char*) override { return 1; }
  int FillRect(const RECT*, int, int, int, int, ARGB) override { return 1; }
  int DrawRect(const RECT*, int, int, int, int, ARGB) override { return 1; }
  int DrawLine(const RECT*, int, int, int, int, ARGB) override { return 1; }
  int Printf(const RECT*, int, int, BOOL, ARGB, const char*, ...) override { return 1; }
  HXFONT SetFont(HXFONT) override { return 0; }
  HXFONT GetDefaultFont() override { return 0; }
  HXFONT GetFont() override { return 0; }
  ParticleSystem* CreateParticleSystem(const void*, std::uint32_t, const AnimFrameInfo*, std::uint32_t,
                                       std::uint32_t) override {
    return nullptr;
  }
  int Init(HWND, int, int) override { return 1; }
  int Shutdown() override { return 1; }
};

// Endless, 100 particles a second living 10 s, flying "up" at 5 per update, opaque white.
ParticleParams Params() {
  // Starts with all fields zero; gravity, accelerations, variances and direction stay off unless a
  // test sets them. Equal minimum and maximum take the chance out of life and speed.
  ParticleParams p{};
  p.emission = 100;
  p.lifetime = -1.0f;
  p.lifeMin = p.lifeMax = 10.0f;
  p.speedMin = p.speedMax = 5.0f;
  p.startR = p.startG = p.startB = p.startA = 1.0f;
  p.endR = p.endG = p.endB = p.endA = 1.0f;
  return p;
}

class ParticleSystemTest : public testing::Test {
 protected:
  // A fixed seed gives each test the same random numbers on every run, so the ranges checked below
  // cannot fail by luck.
  void SetUp() override { SeedRandom(12345); }

  std::unique_ptr<ParticleSystem> Make(const ParticleParams& params, int hotX = 0, int hotY = 0) {
    // The size of a reference is that of the block it refers to, so the whole block is passed. The
    // system holds on to painter_, which outlives the systems a test makes as locals.
    return std::make_unique<ParticleSystem>(&painter_, &params, sizeof params, kSprite, hotX, hotY);
  }

  RecordingPainter painter_;
};

TEST(ParticleSystemCreate, ThePainterRefusesWhatCannotBeDrawn) {
  ScenePainter painter;
  const ParticleParams params = Params();
  // The three sprites each lack one thing needed for drawing: a texture, a width or a height.
  const AnimFrameInfo noTexture = {0, 0, 0, 10, 8, 255};
  const AnimFrameInfo noWidth = {7, 0, 0, 0, 8, 255};
  const AnimFrameInfo noHeight = {7, 0, 0, 10, 0, 255};
  EXPECT_EQ(painter.CreateParticleSystem(nullptr, sizeof params, &kSprite, 0, 0), nullptr);
  EXPECT_EQ(painter.CreateParticleSystem(&params, 0, &kSprite, 0, 0), nullptr);
  EXPECT_EQ(painter.CreateParticleSystem(&params, sizeof params, nullptr, 0, 0), nullptr);
  for (const AnimFrameInfo* sprite : {&noTexture, &noWidth, &noHeight}) {
    EXPECT_EQ(painter.CreateParticleSystem(&params, sizeof params, sprite, 0, 0), nullptr);
  }

  // The same call with complete arguments succeeds, so the refusals above come from the one value
  // that was wrong. The caller owns the new system.
  std::unique_ptr<ParticleSystem> system(painter.CreateParticleSystem(&params, sizeof params, &kSprite, 3, 4));
  ASSERT_NE(system, nullptr);
  // A new system is stopped and empty until it is fired.
  EXPECT_EQ(system->GetAge(), ParticleSystem::kStopped);
  EXPECT_EQ(system->GetParticleCount(), 0);
  EXPECT_EQ(system->GetParams()->emission, 100);
  EXPECT_EQ(system->GetParams()->lifetime, -1.0f);
}

// The block is copied up to its own size; a shorter one leaves the rest 0.
TEST(ParticleSystemCreate, CopiesAtMostTheParameterBlock) {
  RecordingPainter painter;
  struct {
    ParticleParams params;
    std::uint32_t beyond;
  } longer{Params(), 0xDEADBEEF};
  // The given size is larger than the block, so a copy of the full size would write past the
  // system's own parameters.
  ParticleSystem full(&painter, &longer, sizeof longer, kSprite, 0, 0);
  EXPECT_EQ(std::memcmp(full.GetParams(), &longer.params, sizeof(ParticleParams)), 0);

  const ParticleParams params = Params();
  // Twelve bytes cover three fields of four bytes each, and the fields after them must read 0.
  ParticleSystem part(&painter, &params, 12, kSprite, 0, 0);  // reserved, emission, lifetime
  EXPECT_EQ(part.GetParams()->emission, 100);
  EXPECT_EQ(part.GetParams()->lifetime, -1.0f);
  EXPECT_EQ(part.GetParams()->lifeMax, 0.0f);
  EXPECT_EQ(part.GetParams()->speedMax, 0.0f);
}

TEST_F(ParticleSystemTest, FireStopAndTheSystemsLifetime) {
  ParticleParams params = Params();
  auto endless = Make(params);
  endless->Update(1.0f);
  EXPECT_EQ(endless->GetParticleCount(), 0);  // stopped: no emission
  endless->Fire();
  EXPECT_EQ(endless->GetAge(), ParticleSystem::kEndless);
  // An endless system does not count its age, so even 100 seconds leave the marker unchanged.
  endless->Update(100.0f);
  EXPECT_EQ(endless->GetAge(), ParticleSystem::kEndless);

  params.lifetime = 1.0f;
  auto timed = Make(params);
  timed->Fire();
  EXPECT_EQ(timed->GetAge(), 0.0f);
  // Half a second at 100 particles a second makes 50.
  timed->Update(0.5f);
  EXPECT_EQ(timed->GetAge(), 0.5f);
  EXPECT_EQ(timed->GetParticleCount(), 50);
  timed->Update(0.5f);  // the lifetime reached stops it before it emits
  EXPECT_EQ(timed->GetAge(), ParticleSystem::kStopped);
  // Stopping at the end of the lifetime keeps the particles that are already flying.
  EXPECT_EQ(timed->GetParticleCount(), 50);
}

TEST_F(ParticleSystemTest, EmissionKeepsTheFractionAndStopsAtFiveHundred) {
  ParticleParams params = Params();
  params.emission = 10;
  auto system = Make(params);
  system->Fire();
  const struct {
    float dt;
    int count;
  } steps[] = {{0.05f, 0}, {0.05f, 1}, {0.25f, 3}, {0.25f, 6}, {0.0f, 6}, {-1.0f, 6}};
  // At 10 a second, 0.05 s yields 0.5 particles and so none; the next 0.05 s completes the first.
  // Then 0.25 s adds 2.5, giving 3 with 0.5 left over, and the following 2.5 makes 6. A zero or
  // negative step adds nothing. The particles live 10 s, so none die in between.
  for (const auto& s : steps) {
    system->Update(s.dt);
    EXPECT_EQ(system->GetParticleCount(), s.count) << s.dt;
  }

  // The parameters returned are the live ones, so the change takes effect with the next update.
  // The huge rate has to be limited before the count is used, or it would run past the particle
  // array.
  system->GetParams()->emission = INT_MAX;
  system->Update(1.0f);
  EXPECT_EQ(system->GetParticleCount(), ParticleSystem::kMaxParticles);
  system->Update(1.0f);
  EXPECT_EQ(system->GetParticleCount(), ParticleSystem::kMaxParticles);
}

TEST_F(ParticleSystemTest, ParticlesDieAtTheEndOfTheirLifeAndMakeTheirPlaceDirty) {
  ParticleParams params = Params();
  params.lifeMin = params.lifeMax = 1.0f;
  params.speedMin = params.speedMax = 0.0f;
  auto system = Make(params, 2, 3);
  system->FireAt(50.0f, 40.0f);
  system->Update(0.1f);
  // 0.1 s at 100 a second. The new particles do not age in the update that creates them, which the
  // lifetime sums below depend on.
  ASSERT_EQ(system->GetParticleCount(), 10);
  // Ends the supply without stopping the system, so any change in the count is due to dying.
  system->GetParams()->emission = 0;

  painter_.invalidated.clear();
  system->Update(0.5f);
  EXPECT_EQ(system->GetParticleCount(), 10);
  // One rectangle for each particle in an update, in the order of the particle array.
  ASSERT_EQ(painter_.invalidated.size(), 10u);
  for (int i = 0; i < 10; ++i) {
    const Particle& p = system->GetParticles()[i];
    const RECT& r = painter_.invalidated[i];
    // The hot spot 2, 3 is subtracted from the position after its fraction is cut off, which gives
    // the sprite's top left corner.
    EXPECT_EQ(p.drawX, static_cast<int>(p.x) - 2);
    EXPECT_EQ(p.drawY, static_cast<int>(p.y) - 3);
    EXPECT_EQ(r.right - r.left, kSprite.w);
    EXPECT_EQ(r.bottom - r.top, kSprite.h);
  }
  system->Update(0.5f);  // age 1.0 reaches the life
  EXPECT_EQ(system->GetParticleCount(), 0);
  // Dying particles add their ten rectangles too; without those their last picture would stay on
  // the screen.
  EXPECT_EQ(painter_.invalidated.size(), 20u);
}

TEST_F(ParticleSystemTest, StopWithKillClearsAndMakesEveryParticleDirty) {
  auto system = Make(Params());
  system->FireAt(50.0f, 50.0f);
  system->Update(0.1f);
  // With 0 the emitter stops but its particles fly on; with 1, as below, they are removed at once.
  system->Stop(0);
  EXPECT_EQ(system->GetParticleCount(), 10);
  EXPECT_EQ(system->GetAge(), ParticleSystem::kStopped);
  system->Update(0.1f);  // the particles live on, no new ones
  EXPECT_EQ(system->GetParticleCount(), 10);

  painter_.invalidated.clear();
  system->Stop(1);
  EXPECT_EQ(system->GetParticleCount(), 0);
  // The places of the removed particles have to be redrawn, so each one is reported before it is
  // gone.
  EXPECT_EQ(painter_.invalidated.size(), 10u);
}

// The direction is measured from "up"; the velocity is a step per update whatever dt is.
TEST_F(ParticleSystemTest, DirectionSpeedAndGravity) {
  // The y axis points down, so "up" is a negative vy. A quarter turn gives flight to the right and
  // a half turn gives flight down.
  const struct {
    float direction;
    float vx, vy;
  } cases[] = {{0.0f, 0.0f, -5.0f}, {kPi / 2, 5.0f, 0.0f}, {kPi, 0.0f, 5.0f}};
  for (const auto& c : cases) {
    ParticleParams params = Params();
    params.direction = c.direction;
    // 8 a second for 0.125 s is exactly one particle, so index 0 is the same particle before and
    // after.
    params.emission = 8;
    params.gravityMin = params.gravityMax = 8.0f;
    auto system = Make(params);
    system->FireAt(100.0f, 50.0f);
    system->Update(0.125f);
    ASSERT_EQ(system->GetParticleCount(), 1);
    const Particle before = system->GetParticles()[0];
    EXPECT_NEAR(before.vx, c.vx, 1e-4) << c.direction;
    EXPECT_NEAR(before.vy, c.vy, 1e-4) << c.direction;
    // A new particle appears within 2 pixels of the emitter, not exactly on it, hence the wide
    // tolerance.
    EXPECT_NEAR(before.x, 100.0f, 2.0f);
    EXPECT_NEAR(before.y, 50.0f, 2.0f);

    // Stops the emission, so the second update moves the existing particle and adds no other.
    system->Stop(0);
    system->Update(0.125f);
    const Particle& after = system->GetParticles()[0];
    // Gravity does depend on time: 8 x 0.125 adds 1.0 to vy.
    EXPECT_NEAR(after.vy, c.vy + 1.0f, 1e-4) << c.direction;
    // The position moves by the velocity already changed in this update, as one full step without
    // multiplying by the time.
    EXPECT_NEAR(after.x, before.x + after.vx, 1e-4) << c.direction;
    EXPECT_NEAR(after.y, before.y + after.vy, 1e-4) << c.direction;
  }
}

// Radial acceleration pushes away from the emitter, tangential acceleration turns round it.
TEST_F(ParticleSystemTest, RadialAndTangentialAcceleration) {
  const struct {
    float radial, tangential;
  } cases[] = {{100.0f, 0.0f}, {-100.0f, 0.0f}, {0.0f, 100.0f}, {50.0f, -50.0f}};
  for (const auto& c : cases) {
    ParticleParams params = Params();
    // Without a starting speed the velocity after one update is the acceleration times 0.1 s and
    // nothing else.
    params.speedMin = params.speedMax = 0.0f;
    params.radialMin = params.radialMax = c.radial;
    params.tangentialMin = params.tangentialMax = c.tangential;
    auto system = Make(params);
    system->FireAt(100.0f, 50.0f);
    system->Update(0.1f);
    system->Stop(0);
    // A copy is needed because the next update changes the particles in place.
    std::vector<Particle> before(system->GetParticles(), system->GetParticles() + system->GetParticleCount());
    system->Update(0.1f);
    for (std::size_t i = 0; i < before.size(); ++i) {
      const float dx = before[i].x - 100.0f, dy = before[i].y - 50.0f;
      // The expected direction divides by this distance, so no particle may sit exactly on the
      // emitter.
      const float d = std::sqrt(dx * dx + dy * dy);
      const float ux = dx / d, uy = dy / d;
      const Particle& p = system->GetParticles()[i];
      // The radial part follows the unit vector away from the emitter, the tangential part the
      // same vector turned by a quarter, -uy and ux. A particle straight to the right, with ux 1
      // and uy 0, gets vy 10 from a tangential 100 in 0.1 s, which is downwards on the screen.
      EXPECT_NEAR(p.vx, (ux * c.radial - uy * c.tangential) * 0.1f, 0.05f) << c.radial << " " << c.tangential;
      EXPECT_NEAR(p.vy, (uy * c.radial + ux * c.tangential) * 0.1f, 0.05f) << c.radial << " " << c.tangential;
    }
  }
}

TEST_F(ParticleSystemTest, ColoursStartBetweenTheirLimitsAndReachTheEndAtTheEndOfLife) {
  ParticleParams params = Params();
  params.lifeMin = params.lifeMax = 2.0f;
  params.startR = 0.0f;
  params.endR = 1.0f;
  params.startA = 1.0f;
  params.endA = 0.0f;
  params.colourVariance = 0.5f;  // R starts in 0.0 .. 0.5
  params.alphaVariance = 0.0f;   // A starts at exactly 1.0
  auto system = Make(params);
  system->FireAt(50.0f, 50.0f);
  system->Update(0.1f);
  system->Stop(0);
  std::vector<Particle> before(system->GetParticles(), system->GetParticles() + system->GetParticleCount());
  ASSERT_EQ(before.size(), 10u);
  system->Update(0.5f);
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_GE(before[i].r, 0.0f);
    EXPECT_LE(before[i].r, 0.5f);
    EXPECT_EQ(before[i].a, 1.0f);
    // The rate of change is fixed at birth so that the end value is met when life runs out: from
    // 0.2 to 1.0 in 2 s is 0.4 a second.
    EXPECT_NEAR(before[i].dr, (1.0f - before[i].r) / 2.0f, 1e-6);
    EXPECT_NEAR(system->GetParticles()[i].r, before[i].r + before[i].dr * 0.5f, 1e-6);
    // Alpha falls from 1 to 0 in 2 s, or 0.5 a second, so half a second leaves 0.75.
    EXPECT_NEAR(system->GetParticles()[i].a, 0.75f, 1e-6);
  }
}

// Moving a running emitter spawns along the path; FireAt and a moved stopped emitter start
// afresh at the new place; moving the particles with it shifts them all.
TEST_F(ParticleSystemTest, MovingTheEmitter) {
  auto system = Make(Params());
  system->FireAt(0.0f, 50.0f);
  // Moved before any update, so the whole second of emission is spread over the way from 0 to 190.
  system->MoveTo(190.0f, 50.0f, 0);
  system->Update(1.0f);
  int nearStart = 0, nearEnd = 0;
  for (int i = 0; i < system->GetParticleCount(); ++i) {
    const float x = system->GetParticles()[i].x;
    // The bounds are the ends of the path widened by the 2 pixels of scatter. The particles fly
    // straight up, so their x does not change.
    EXPECT_GE(x, -2.0f);
    EXPECT_LE(x, 192.0f);
    nearStart += x < 60.0f;
    nearEnd += x > 130.0f;
  }
  // Emission at the new position alone would leave this count at 0, and emission at the old one
  // would do so to the other.
  EXPECT_GT(nearStart, 10);
  EXPECT_GT(nearEnd, 10);

  system->Stop(1);
  // Firing also sets the previous position; otherwise these particles would be strewn between 190
  // and 100.
  system->FireAt(100.0f, 20.0f);
  system->Update(0.5f);
  ASSERT_EQ(system->GetParticleCount(), 50);
  for (int i = 0; i < 50; ++i) EXPECT_NEAR(system->GetParticles()[i].x, 100.0f, 2.0f);

  std::vector<Particle> before(system->GetParticles(), system->GetParticles() + 50);
  // The last argument 1 carries the living particles along by the emitter's own shift, 30 across
  // and 40 down.
  system->MoveTo(130.0f, 60.0f, 1);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(system->GetParticles()[i].x, before[i].x + 30.0f);
    EXPECT_EQ(system->GetParticles()[i].y, before[i].y + 40.0f);
  }
  // The previous position moved along, so the next emission stays at the new place.
  system->Update(0.1f);
  // New particles are appended behind the 50 old ones, none of which has died, so the loop sees
  // just those emitted after the move.
  for (int i = 50; i < system->GetParticleCount(); ++i) EXPECT_NEAR(system->GetParticles()[i].x, 130.0f, 2.0f);
}

// With relative set, direction 0 points back along the emitter's movement.
TEST_F(ParticleSystemTest, RelativeDirectionFollowsTheMovement) {
  ParticleParams params = Params();
  params.relative = 1;
  auto system = Make(params);
  system->FireAt(0.0f, 50.0f);
  // The movement to the right gives the direction its reference: the expected flight is to the
  // left at the full speed of 5, like exhaust behind a vehicle.
  system->MoveTo(100.0f, 50.0f, 0);
  system->Update(0.1f);
  ASSERT_EQ(system->GetParticleCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_NEAR(system->GetParticles()[i].vx, -5.0f, 1e-4);
    EXPECT_NEAR(system->GetParticles()[i].vy, 0.0f, 1e-4);
  }
}

TEST_F(ParticleSystemTest, RenderDrawsEachParticleTintedInTheSystemsBlendMode) {
  ParticleParams params = Params();
  params.speedMin = params.speedMax = 0.0f;
  params.startR = params.endR = 1.0f;
  params.startG = params.endG = 0.5f;
  params.startB = params.endB = 0.25f;
  params.startA = params.endA = 2.0f;  // held at opaque, not carried into other channels
  auto system = Make(params, 5, 4);
  // Both setters return the value they replace, and the blend mode and the value start at 0.
  EXPECT_EQ(system->SetBlendMode(3), 0);
  EXPECT_EQ(system->SetBlendMode(1), 3);
  EXPECT_EQ(system->SetValue(9), 0u);
  EXPECT_EQ(system->SetValue(10), 9u);
  system->FireAt(100.0f, 50.0f);
  system->Update(0.05f);
  ASSERT_EQ(system->GetParticleCount(), 5);

  painter_.invalidated.clear();
  system->Render();
  // Render switches to the system's mode 1 and afterwards restores the painter's own mode 2, so
  // later drawing by others is not affected.
  EXPECT_THAT(painter_.blendCalls, testing::ElementsAre(1u, 2u));
  ASSERT_EQ(painter_.images.size(), 5u);
  // Drawing also marks the place of each particle dirty, so the area is refreshed in the frame
  // after it moves on.
  EXPECT_EQ(painter_.invalidated.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    const Particle& p = system->GetParticles()[i];
    const RecordingPainter::Image& image = painter_.images[i];
    EXPECT_FALSE(image.clipped);
    EXPECT_EQ(image.x, p.drawX);
    EXPECT_EQ(image.y, p.drawY);
    // The system passes 0 for both sizes; the sprite's real size travels in the frame.
    EXPECT_EQ(image.w, 0);
    EXPECT_EQ(image.h, 0);
    // Channels are multiplied by 255 and cut off: 0.5 gives 127 or 7F, 0.25 gives 63 or 3F. Alpha
    // 2.0 is limited to FF first; unlimited, it would not fit its eight bits.
    EXPECT_EQ(image.tint, 0xFFFF7F3Fu);
    EXPECT_EQ(image.frame.texture, kSprite.texture);
    EXPECT_EQ(image.blend, 1u);
    EXPECT_EQ(painter_.invalidated[i].left, p.drawX);
    EXPECT_EQ(painter_.invalidated[i].bottom, p.drawY + kSprite.h);
  }
}

// A particle wholly outside the painter (200 x 100, sprite 10 x 8) is dropped when drawn.
TEST_F(ParticleSystemTest, RenderDropsParticlesOutsideThePainter) {
  // The hot spot can push a sprite out as well as its position can: 100 - 150 puts the left edge
  // near -50 and the right edge near -40. Subtracting INT_MIN does not fit an int, so the system
  // has to survive that without overflow.
  const struct {
    float x, y;
    int hotX, hotY;
    bool kept;
  } cases[] = {
      {100, 50, 0, 0, true},   {-20, 50, 0, 0, false},       {5, 50, 0, 0, true},          {100, -20, 0, 0, false},
      {300, 50, 0, 0, false},  {100, 150, 0, 0, false},      {100, 50, 150, 0, false},     {100, 50, -150, 0, false},
      {100, 50, 0, 80, false}, {100, 50, INT_MIN, 0, false}, {100, 50, 0, INT_MIN, false},
  };
  for (const auto& c : cases) {
    ParticleParams params = Params();
    params.speedMin = params.speedMax = 0.0f;
    auto system = Make(params, c.hotX, c.hotY);
    system->FireAt(c.x, c.y);
    system->Update(0.05f);
    // The update keeps even particles that cannot be seen; it is the render that removes them.
    ASSERT_EQ(system->GetParticleCount(), 5);
    painter_.images.clear();
    system->Render();
    EXPECT_EQ(system->GetParticleCount(), c.kept ? 5 : 0) << c.x << " " << c.y << " " << c.hotX << " " << c.hotY;
    EXPECT_EQ(painter_.images.size(), c.kept ? 5u : 0u);
  }
}

// Particles flung beyond every range saturate instead of overflowing, and go at the next render.
TEST_F(ParticleSystemTest, RunawayParticlesStayHarmless) {
  ParticleParams params = Params();
  // Close to the largest float, about 3.4e38, so two steps already add up to infinity. Converting
  // such a value to int is undefined in C++, which is why the drawing position has to be limited
  // first.
  params.speedMin = params.speedMax = 3.0e38f;
  params.radialMin = params.radialMax = 3.0e38f;
  auto system = Make(params);
  system->FireAt(100.0f, 50.0f);
  for (int i = 0; i < 4; ++i) system->Update(0.1f);
  EXPECT_GT(system->GetParticleCount(), 0);
  system->Stop(0);
  // Particles born in the last emitting update have not moved yet. One more update without
  // emission flings them out too, so the render below finds none left to draw.
  system->Update(0.1f);
  painter_.images.clear();
  system->Render();
  EXPECT_EQ(system->GetParticleCount(), 0);
  EXPECT_TRUE(painter_.images.empty());
}

}  // namespace
