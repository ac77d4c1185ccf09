// Particles: emitted by bursts and at a rate while the system plays, simulated in world
// space at Update (gravity = scene gravity × GravityModifier), drawn as camera-facing
// quads whose colour runs from StartColor to EndColor over each particle's life.
// Random values come from Core::Random::Shared(), so a seeded run is reproducible.
//
// Life: Play starts the emission clock (a system already playing goes on); a non-looping
// system stops emitting after Duration. IsAlive is true while it plays or has particles,
// and with `withChildren` also while any particle system below it in the hierarchy is alive
// (a pooled effect is released once IsAlive(true) turns false). With PlayOnAwake the
// system plays whenever it is enabled; disabling clears it.
//
// JSON: "duration", "looping", "playOnAwake", "startLifetime", "startSpeed", "startSize"
// (a number or [min, max]), "startColor", "endColor", "gravityModifier", "rateOverTime",
// "endSizeScale", "bursts" [{"time", "count"}], "spreadAngle" (degrees, around the object's up),
// "maxParticles", "sprite" (address; plain squares without), "sortingOrder".
#pragma once

#include "Platform/Engine/Render/Sprite.h"
#include "Platform/Engine/Render/WorldRenderer.h"

#include <memory>
#include <vector>

namespace Engine {

struct ParticleBurst {
  float Time = 0;
  int Count = 10;
};

struct FloatRange {
  float Min = 0, Max = 0;
  float Pick() const;
};

class ParticleSystem : public WorldRenderer {
 public:
  float Duration = 1.0f;
  bool Looping = false;
  bool PlayOnAwake = true;
  FloatRange StartLifetime{1, 1};
  FloatRange StartSpeed{5, 5};
  FloatRange StartSize{0.1f, 0.1f};
  Core::Color StartColor = Core::Color::White();
  Core::Color EndColor = Core::Color::White();
  float GravityModifier = 0;
  // Size at the end of a particle's life, as a multiple of its start size (rings that widen).
  float EndSizeScale = 1.0f;
  float RateOverTime = 0;
  std::vector<ParticleBurst> Bursts;
  float SpreadAngle = 30;
  int MaxParticles = 1000;
  std::shared_ptr<Sprite> ParticleSprite;

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true, bool clear = false);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, whether playing or not.
  void Emit(int count);
  bool IsPlaying() const { return _playing; }
  bool IsAlive(bool withChildren = true) const;
  int ParticleCount() const { return static_cast<int>(_particles.size()); }
  // Advances by `dt` seconds (Update does this with the frame time).
  void Simulate(float dt);

  bool WorldBounds(Bounds& out) override;
  void Draw(WorldDrawContext& context) override;
  void Deserialize(FieldReader& fields) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  struct Particle {
    Core::Vector3 Position, Velocity;
    float Age, Lifetime, Size;
  };
  std::vector<ParticleSystem*> Children() const;

  std::vector<Particle> _particles;
  bool _playing = false;
  float _time = 0;
  float _rateCarry = 0;
  size_t _nextBurst = 0;
  Bounds _bounds;
};

}  // namespace Engine
