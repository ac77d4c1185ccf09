/*
 * Moves and ages live particles, then emits new ones from bursts and a rate, then refits the
 * bounds, all in Simulate, which Update calls with the frame time. Play and Stop only switch the
 * emission clock, so particles already out keep moving after a Stop. Draw and WorldBounds read
 * what the last Simulate left.
 */
#include "Platform/Engine/Render/ParticleSystem.h"

#include "Platform/Core/Random.h"
#include "Platform/Engine/FieldReader.h"
#include "Platform/Engine/Render/Camera.h"
#include "Platform/Engine/SceneObject.h"
#include "Platform/Engine/Time.h"
#include "Platform/Engine/World.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float FloatRange::Pick() const {
  float r = Core::Random::Shared().Value();  // drawn even for a fixed value, so streams stay aligned
  return Min + (Max - Min) * r;
}

// The system itself is taken out of the list, and callers pass `false` on to each entry, so a call
// does not fan out again from every child.
std::vector<ParticleSystem*> ParticleSystem::Children() const {
  auto all = GetSceneObject().GetComponentsInChildren<ParticleSystem>(true);
  std::erase(all, const_cast<ParticleSystem*>(this));
  return all;
}

void ParticleSystem::Play(bool withChildren) {
  // Restarting resets the clock, the fraction of a particle owed and the burst index, but leaves
  // particles from an earlier run alive.
  if (!_playing) {
    _playing = true;
    _time = 0;
    _rateCarry = 0;
    _nextBurst = 0;
  }
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Play(false);
}

void ParticleSystem::Stop(bool withChildren, bool clear) {
  _playing = false;
  if (clear) _particles.clear();
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Stop(false, clear);
}

void ParticleSystem::Clear(bool withChildren) {
  _particles.clear();
  if (withChildren)
    for (ParticleSystem* c : Children()) c->Clear(false);
}

bool ParticleSystem::IsAlive(bool withChildren) const {
  if (_playing || !_particles.empty()) return true;
  if (withChildren)
    for (ParticleSystem* c : Children())
      if (c->IsAlive(false)) return true;
  return false;
}

void ParticleSystem::OnEnable() {
  WorldRenderer::OnEnable();
  // Without children, as each system follows its own PlayOnAwake when it is enabled.
  if (PlayOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  WorldRenderer::OnDisable();
  _playing = false;
  _particles.clear();
}

void ParticleSystem::Update() { Simulate(Time::DeltaTime()); }

// Stops at MaxParticles and drops the rest of `count`. The random draws go angle, speed, lifetime,
// size; another order would change what a seeded run shows.
void ParticleSystem::Emit(int count) {
  const Transform& t = GetTransform();
  Core::Vector3 origin = t.Position();
  Core::Quaternion rotation = t.Rotation();
  for (int i = 0; i < count && static_cast<int>(_particles.size()) < MaxParticles; ++i) {
    // Centred on the object's up: a SpreadAngle of 30 and a random value of 0.25 give -7.5
    // degrees.
    float angle = (Core::Random::Shared().Value() - 0.5f) * SpreadAngle * Core::Mathf::Deg2Rad;
    Core::Vector3 dir = rotation * Core::Vector3{-std::sin(angle), std::cos(angle), 0};
    float speed = StartSpeed.Pick();
    // The floor on the lifetime keeps Draw's Age / Lifetime from dividing by zero.
    Particle p{origin, dir * speed, 0, std::max(StartLifetime.Pick(), 1e-4f), StartSize.Pick()};
    _particles.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  Core::Vector2 g{0, -9.81f};
  if (Scene* scene = GetSceneObject().GetScene()) g = scene->Settings.Gravity;
  Core::Vector3 gravity = Core::Vector3{g.x, g.y, 0} * GravityModifier;
  // Done before emission, so new particles start at age 0 at the origin and expired ones have
  // already made room under MaxParticles.
  for (Particle& p : _particles) {
    p.Age += dt;
    // Velocity first, so the position moves with the new speed: from rest at gravity -10, a step
    // of 0.1 s falls 0.1.
    p.Velocity += gravity * dt;
    p.Position += p.Velocity * dt;
  }
  std::erase_if(_particles, [](const Particle& p) { return p.Age >= p.Lifetime; });

  if (_playing) {
    float from = _time, to = _time + dt;
    const bool ends = to >= Duration;
    // Bursts whose time the clock passed this step; at the end of a cycle, all that are left.
    while (_nextBurst < Bursts.size()) {
      float at = Bursts[_nextBurst].Time;
      // Relies on Bursts being sorted by time: once one lies past Duration, so do the rest.
      if (at > Duration) {
        _nextBurst = Bursts.size();
        break;
      }
      // A burst exactly at `to` waits for the next step, unless the cycle ends in this one.
      if (!(at < to || ends)) break;
      Emit(Bursts[_nextBurst].Count);
      ++_nextBurst;
    }
    // Only time inside Duration counts: from 0.75 with a step of 0.5 and a Duration of 1, 0.25 s
    // are emitted. The fraction carries over: 2.5 owed emits 2 and leaves 0.5.
    _rateCarry += RateOverTime * std::max(0.0f, std::min(to, Duration) - from);
    int n = static_cast<int>(_rateCarry + 1e-4f);  // 60/s × 1/60 s is one particle despite rounding
    if (n > 0) {
      Emit(n);
      // Taken off in full even when the cap dropped some, so no backlog bursts out once there is
      // room.
      _rateCarry -= static_cast<float>(n);
    }
    _time = to;
    if (_time >= Duration) {
      if (Looping) {
        // Keeps the overshoot: 1.25 with a Duration of 1 goes on at 0.25. Bursts in that first
        // quarter fire in the next step, as the index is back at 0. The floor avoids fmod by zero.
        _time = std::fmod(_time, std::max(Duration, 1e-4f));
        _nextBurst = 0;
      } else {
        _playing = false;
      }
    }
  }

  if (!_particles.empty()) {
    float maxSize = 0;
    _bounds = Bounds::Point(_particles.front().Position);
    for (const Particle& p : _particles) {
      _bounds.Encapsulate(p.Position);
      // Takes the largest size a particle can reach in its life, not its present one, so the
      // bounds may be loose but cover widening quads.
      maxSize = std::max(maxSize, p.Size * std::max(1.0f, EndSizeScale));
    }
    _bounds.Expand(maxSize * 0.75f);  // half the diagonal of the largest quad
  }
}

bool ParticleSystem::WorldBounds(Bounds& out) {
  if (_particles.empty()) return false;
  out = _bounds;
  return true;
}

void ParticleSystem::Draw(WorldDrawContext& context) {
  const CameraView& view = context.View();
  Texture* tex = ParticleSprite && ParticleSprite->Tex ? ParticleSprite->Tex.get() : nullptr;
  Core::Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  if (tex && tex->Width() > 0 && tex->Height() > 0) {
    const Core::Rect& r = ParticleSprite->Region;
    float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
    // Region counts y from the bottom, these coordinates from the top: y 0 and height 32 in a
    // texture 128 high give v from 0.75 to 1.
    float u0 = r.x / tw, u1 = r.XMax() / tw, v0 = 1.0f - r.YMax() / th, v1 = 1.0f - r.y / th;
    uv[0] = {u0, v0};
    uv[1] = {u1, v0};
    uv[2] = {u1, v1};
    uv[3] = {u0, v1};
  }
  for (const Particle& p : _particles) {
    Core::Color c = Core::Color::Lerp(StartColor, EndColor, p.Age / p.Lifetime);
    // A size of 0.2 with an EndSizeScale of 3 is 0.2 * (1 + 2 * 0.5) = 0.4 at half life.
    const float size = p.Size * (1.0f + (EndSizeScale - 1.0f) * std::min(1.0f, p.Age / p.Lifetime));
    Core::Vector3 r = view.Right * (size * 0.5f), u = view.Up * (size * 0.5f);
    const Core::Vector3 corners[4] = {p.Position - r + u, p.Position + r + u, p.Position + r - u, p.Position - r - u};
    context.DrawQuad(tex, corners, uv, c);
  }
}

namespace {
FloatRange ReadRange(FieldReader& f, const std::string& key, FloatRange fallback) {
  if (!f.Has(key)) return fallback;
  // A plain number becomes a range of zero width; if reading it fails, the value is read as a
  // pair, whose own error goes on to the caller.
  try {
    float v = f.Float(key);
    return {v, v};
  } catch (const LoadError&) {
    Core::Vector2 r = f.Vec2(key);
    return {r.x, r.y};
  }
}
}  // namespace

void ParticleSystem::Deserialize(FieldReader& f) {
  Duration = f.Float("duration", Duration);
  Looping = f.Bool("looping", Looping);
  PlayOnAwake = f.Bool("playOnAwake", PlayOnAwake);
  StartLifetime = ReadRange(f, "startLifetime", StartLifetime);
  StartSpeed = ReadRange(f, "startSpeed", StartSpeed);
  StartSize = ReadRange(f, "startSize", StartSize);
  StartColor = f.Color("startColor", StartColor);
  // Falls back to the start colour just read, so a system that names only that one keeps it for
  // life instead of fading to white.
  EndColor = f.Color("endColor", StartColor);
  GravityModifier = f.Float("gravityModifier", GravityModifier);
  EndSizeScale = f.Float("endSizeScale", EndSizeScale);
  RateOverTime = f.Float("rateOverTime", RateOverTime);
  if (f.Has("bursts")) {
    Bursts.clear();
    for (auto& b : f.ObjectArray("bursts")) {
      Bursts.push_back({b.Float("time", 0), b.Int("count", 10)});
      b.CheckAllRead();
    }
    // Simulate walks the bursts by index and needs them in time order.
    std::sort(Bursts.begin(), Bursts.end(), [](auto& a, auto& b) { return a.Time < b.Time; });
  }
  SpreadAngle = f.Float("spreadAngle", SpreadAngle);
  MaxParticles = f.Int("maxParticles", MaxParticles);
  if (f.Has("sprite")) ParticleSprite = f.Asset<Sprite>("sprite");
  SortingOrder = f.Int("sortingOrder", SortingOrder);
}

}  // namespace Engine
