// Short effects. Each starts from silence and ends on silence so the mixer can cut or
// restart it at any time without a click.
#include "AssetGen/Audio/Sounds.h"
#include "AssetGen/Noise.h"

#include <cmath>

namespace AssetGen::Audio {

namespace {
constexpr int kRate = 44100;
constexpr double kTwoPi = 6.283185307179586;

Buffer Finish(std::vector<float> track, float seconds) {
  track.resize(static_cast<size_t>(seconds * kRate), 0.0f);
  FadeEdges(track, kRate, 0.002f);
  Normalize(track);
  return {kRate, 1, std::move(track)};
}
}  // namespace

Buffer Collision() {
  // Soft wooden thud: a low body that drops in pitch, a short hollow mode and a muted knock.
  const float length = 0.15f;
  std::vector<float> track(static_cast<size_t>(length * kRate), 0.0f);
  Noise noise(0xC011);
  Biquad knock;
  knock.Bandpass(1100, 1.2f, kRate);
  double body = 0, mode = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    float attack = std::min(t / 0.0015f, 1.0f);
    float f = 95.0f + 60.0f * std::exp(-t / 0.02f);
    float low = std::exp(-t / 0.04f) * static_cast<float>(std::sin(body));
    float hollow = 0.35f * std::exp(-t / 0.018f) * static_cast<float>(std::sin(mode));
    float tick = 0.5f * std::exp(-t / 0.006f) * knock.Process(noise.Next());
    track[i] = attack * (low + hollow + tick);
    body += kTwoPi * f / kRate;
    mode += kTwoPi * 420.0 / kRate;
  }
  return Finish(std::move(track), length);
}

Buffer Combo() {
  // Bright rising chime: three bell notes up the major chord, then a soft octave on top.
  std::vector<float> track;
  Instrument bell = Bell();
  const float notes[] = {84, 88, 91};  // C6 E6 G6
  for (int i = 0; i < 3; ++i) Play(track, kRate, bell, MidiToHz(notes[i]), 0.07f * i, 0.06f, 0.8f, 0.15f);
  Play(track, kRate, bell, MidiToHz(96), 0.21f, 0.05f, 0.35f);
  // Fade the ring out inside the half second.
  for (size_t i = 0; i < track.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    if (t > 0.3f) track[i] *= std::max(0.0f, 1.0f - (t - 0.3f) / 0.2f);
  }
  return Finish(std::move(track), 0.5f);
}

Buffer Destroy() {
  // Whoosh: noise through a band that sweeps down while it swells and fades; then a
  // scatter of small low crumbles.
  const float length = 0.6f;
  std::vector<float> track(static_cast<size_t>(length * kRate), 0.0f);
  Noise noise(0xDE57);
  Biquad band;
  double fall = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    if (i % 32 == 0) band.Bandpass(1800.0f * std::pow(250.0f / 1800.0f, t / length), 1.4f, kRate);
    float swell = std::min(t / 0.09f, 1.0f) * std::max(0.0f, 1.0f - t / 0.55f);
    float tone = 0.18f * std::max(0.0f, 1.0f - t / 0.4f) * static_cast<float>(std::sin(fall));
    fall += kTwoPi * (600.0 * std::pow(0.25, t / 0.4)) / kRate;
    track[i] = swell * (1.1f * band.Process(noise.Next()) + tone);
  }
  Rng rng(0xC2B1);
  for (int g = 0; g < 11; ++g) {
    float start = rng.Range(0.22f, 0.5f), dur = rng.Range(0.015f, 0.035f), gain = rng.Range(0.25f, 0.5f);
    float pitch = rng.Range(80.0f, 130.0f);
    Biquad low;
    low.Lowpass(900, 0.7f, kRate);
    Noise grit(0xC2B2 + static_cast<uint64_t>(g));
    size_t first = static_cast<size_t>(start * kRate), count = static_cast<size_t>((dur + 0.05f) * kRate);
    double ph = 0;
    for (size_t i = 0; i < count && first + i < track.size(); ++i) {
      float t = static_cast<float>(i) / kRate;
      float env = std::min(t / 0.001f, 1.0f) * std::exp(-t / dur);
      float thump = 0.6f * std::exp(-t / 0.03f) * static_cast<float>(std::sin(ph));
      ph += kTwoPi * pitch / kRate;
      track[first + i] += gain * env * (low.Process(grit.Next()) * 1.5f + thump);
    }
  }
  return Finish(std::move(track), length);
}

Buffer Win() {
  // Short fanfare: a pickup up the chord, a held major chord, and a sparkle on top.
  std::vector<float> track;
  Instrument brass = Brass();
  const float pickup[] = {67, 72, 76, 79};  // G4 C5 E5 G5
  for (int i = 0; i < 4; ++i) Play(track, kRate, brass, MidiToHz(pickup[i]), 0.12f * i, 0.1f, 0.5f);
  for (float n : {60.0f, 64.0f, 67.0f, 72.0f}) Play(track, kRate, brass, MidiToHz(n), 0.5f, 0.6f, 0.32f);
  Play(track, kRate, brass, MidiToHz(84), 0.5f, 0.6f, 0.4f);
  Instrument bell = Bell();
  const float sparkle[] = {84, 88, 91, 96};
  for (int i = 0; i < 4; ++i) Play(track, kRate, bell, MidiToHz(sparkle[i]), 0.55f + 0.06f * i, 0.05f, 0.22f);
  Reverb(track, kRate, 0.25f, 1.0f);
  for (size_t i = 0; i < track.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    if (t > 1.2f) track[i] *= std::max(0.0f, 1.0f - (t - 1.2f) / 0.3f);
  }
  return Finish(std::move(track), 1.5f);
}

Buffer Click() {
  const float length = 0.05f;
  std::vector<float> track(static_cast<size_t>(length * kRate), 0.0f);
  Noise noise(0xC11C);
  Biquad high;
  high.Highpass(3000, 0.7f, kRate);
  double ph = 0;
  for (size_t i = 0; i < track.size(); ++i) {
    float t = static_cast<float>(i) / kRate;
    float attack = std::min(t / 0.0005f, 1.0f);
    float blip = std::exp(-t / 0.008f) * static_cast<float>(std::sin(ph));
    float tick = 0.3f * std::exp(-t / 0.0015f) * high.Process(noise.Next());
    ph += kTwoPi * (1100.0 + 400.0 * std::exp(-t / 0.005f)) / kRate;
    track[i] = attack * (blip + tick);
  }
  return Finish(std::move(track), length);
}

}  // namespace AssetGen::Audio
