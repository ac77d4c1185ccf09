/*
 * Notes and drums are rendered by adding samples into the caller's mono float track, which grows
 * on demand, so sounds layer freely and nothing is clipped while mixing. Play sums sine partials
 * under an envelope, and the drums combine a sine, seeded filtered noise, or both. The loop
 * helpers then work on the finished mix: WrapTail must fix the length before LoopReverb runs,
 * because the reverb treats the vector as one exact pass. Normalize belongs after the reverb,
 * which changes the peak.
 */
#include "AssetGen/Audio/Synth.h"

#include <algorithm>
#include <cmath>

namespace AssetGen::Audio {

namespace {
constexpr double kTwoPi = 6.283185307179586;

void EnsureSize(std::vector<float>& track, size_t n) {
  if (track.size() < n) track.resize(n, 0.0f);
}

// Rounds to the nearest frame, so 0.004 s at 22050 Hz (88.2) gives 88. Negative times become 0,
// since casting them to size_t would not give a usable index.
size_t ToFrame(float seconds, int sampleRate) {
  return static_cast<size_t>(std::max(0.0, std::floor(static_cast<double>(seconds) * sampleRate + 0.5)));
}
}  // namespace

// Note 69 is 440 Hz and 12 semitones double the frequency, so 81 gives 880 Hz. Fractional notes
// work too.
float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// The release starts from whatever level the note had reached at `gate`, not from Sustain, so a
// short note ends without a jump. With Attack 0.6 and gate 0.3 the level at release is 0.5, and
// halfway through the release it is 0.5 * 0.25 = 0.125.
float Adsr::At(float t, float gate) const {
  if (t < 0) return 0;
  auto held = [&](float u) {
    if (u < Attack) return Attack > 0 ? u / Attack : 1.0f;
    u -= Attack;
    if (u < Decay) return 1.0f - (1.0f - Sustain) * (u / Decay);
    return Sustain;
  };
  if (t < gate) return held(t);
  // With no release time x is 1 at once, so the note goes silent at the gate and nothing is
  // divided by zero.
  float x = Release > 0 ? (t - gate) / Release : 1.0f;
  if (x >= 1) return 0;
  // Quadratic tail: falls quickly at first and lands softly on zero.
  return held(gate) * (1 - x) * (1 - x);
}

void Play(std::vector<float>& track, int sampleRate, const Instrument& inst, float hz, float start, float gate,
          float gain, float glideSemitones) {
  const size_t first = ToFrame(start, sampleRate);
  const size_t count = ToFrame(gate + inst.Envelope.Release, sampleRate);
  EnsureSize(track, first + count + 1);
  const int voices = inst.DetuneCents > 0 ? 2 : 1;
  // One running phase per partial and voice, stored voice by voice. Accumulating phase keeps the
  // wave continuous while vibrato or glide changes the frequency; computing it from t * f would
  // jump.
  std::vector<double> phase(inst.Partials.size() * voices, 0.0);
  float total = 0;
  for (const Partial& p : inst.Partials) total += p.Amp;
  // Dividing by the summed amplitudes and the voice count keeps the partials within `gain` however
  // many there are. The floor covers an instrument with no partials.
  const float norm = gain / (std::max(total, 1e-6f) * voices);
  // Partials at or above 45% of the sample rate (9922.5 Hz at 22050) are muted before they can
  // alias. Their phase still advances below, so a bent note can bring them back in step.
  const double nyquistGuard = 0.45 * sampleRate;
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / sampleRate;
    float env = inst.Envelope.At(t, gate);
    // The glide reaches its full value at the gate and stays there through the release.
    float bend = glideSemitones * std::min(t / std::max(gate, 1e-4f), 1.0f);
    if (inst.VibratoSemitones > 0) {
      float fade = std::clamp((t - inst.VibratoDelay) / 0.3f, 0.0f, 1.0f);
      bend += inst.VibratoSemitones * fade * std::sin(static_cast<float>(kTwoPi) * inst.VibratoHz * t);
    }
    double f = hz * std::pow(2.0, bend / 12.0);
    float sum = 0;
    for (int v = 0; v < voices; ++v) {
      // 1200 cents make an octave. At 7 cents a 440 Hz note gets a second voice near 441.8 Hz,
      // which beats against the first about 1.8 times a second.
      double fv = v == 0 ? f : f * std::pow(2.0, inst.DetuneCents / 1200.0);
      for (size_t k = 0; k < inst.Partials.size(); ++k) {
        const Partial& p = inst.Partials[k];
        double pf = fv * p.Ratio;
        double& ph = phase[v * inst.Partials.size() + k];
        if (pf < nyquistGuard) sum += p.Amp * std::exp(-p.Decay * t) * static_cast<float>(std::sin(ph));
        ph += kTwoPi * pf / sampleRate;
        if (ph > kTwoPi) ph -= kTwoPi;
      }
    }
    track[first + i] += sum * env * norm;
  }
}

// Sustain is 1, so the ringing dies through each partial's own decay, the higher ones sooner. The
// ratios 2.76 and 5.4 are not harmonics, which gives the metallic colour.
Instrument Bell() {
  return {{{1, 1, 2.5f}, {2, 0.4f, 5}, {2.76f, 0.25f, 7}, {5.4f, 0.05f, 12}}, {0.003f, 0.05f, 1.0f, 0.25f}};
}

Instrument MusicBox() {
  return {{{1, 1, 2.2f}, {2, 0.25f, 6}, {3, 0.1f, 9}, {4.2f, 0.04f, 14}}, {0.004f, 0.05f, 1.0f, 0.3f}};
}

// The 1 s release sounds after the gate, so consecutive pad notes overlap.
Instrument SoftPad() {
  Instrument pad;
  for (int k = 1; k <= 8; ++k) pad.Partials.push_back({static_cast<float>(k), 1.0f / std::pow(static_cast<float>(k), 1.7f), 0});
  pad.Envelope = {0.6f, 0.5f, 0.8f, 1.0f};
  pad.DetuneCents = 7;
  return pad;
}

Instrument Flute() {
  Instrument f{{{1, 1, 0}, {2, 0.18f, 0}, {3, 0.07f, 0}, {4, 0.02f, 0}}, {0.07f, 0.2f, 0.85f, 0.18f}};
  f.VibratoHz = 5.0f;
  f.VibratoSemitones = 0.12f;
  f.VibratoDelay = 0.25f;
  return f;
}

// Only odd harmonics, as in a square wave; the extra exponential weakens the upper ones below the
// usual 1/k.
Instrument SoftSquare() {
  Instrument s;
  for (int k = 1; k <= 9; k += 2) s.Partials.push_back({static_cast<float>(k), std::exp(-static_cast<float>(k) / 4.0f) / k, 0});
  s.Envelope = {0.01f, 0.15f, 0.6f, 0.1f};
  s.VibratoHz = 5.5f;
  s.VibratoSemitones = 0.1f;
  s.VibratoDelay = 0.2f;
  return s;
}

Instrument PluckBass() { return {{{1, 1, 2}, {2, 0.5f, 6}, {3, 0.25f, 10}}, {0.005f, 0.1f, 0.8f, 0.08f}}; }

Instrument Brass() {
  Instrument b;
  for (int k = 1; k <= 10; ++k) b.Partials.push_back({static_cast<float>(k), std::exp(-(k - 1) / 4.0f) / k, 0});
  b.Envelope = {0.03f, 0.12f, 0.75f, 0.15f};
  b.VibratoHz = 5.0f;
  b.VibratoSemitones = 0.08f;
  b.VibratoDelay = 0.15f;
  return b;
}

Instrument Stab() {
  Instrument s;
  for (int k = 1; k <= 6; ++k) s.Partials.push_back({static_cast<float>(k), 1.0f / k, 4.0f * k});
  s.Envelope = {0.004f, 0.12f, 0.3f, 0.08f};
  return s;
}

// The state must never be zero or the generator would stay there; the constructor's `seed * 2 + 1`
// is odd, and these steps cannot turn a non-zero state into zero. The top 24 bits fit a float
// exactly and map to -1 up to just below 1.
float Noise::Next() {
  // xorshift64*
  _state ^= _state >> 12;
  _state ^= _state << 25;
  _state ^= _state >> 27;
  uint64_t r = _state * 0x2545F4914F6CDD1Dull;
  return static_cast<float>(r >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

// Dividing by a0 here spares Process that term. The sample history is left alone.
void Biquad::Set(float b0, float b1, float b2, float a0, float a1, float a2) {
  _b0 = b0 / a0;
  _b1 = b1 / a0;
  _b2 = b2 / a0;
  _a1 = a1 / a0;
  _a2 = a2 / a0;
}

void Biquad::Lowpass(float hz, float q, int sampleRate) {
  float w = static_cast<float>(kTwoPi) * hz / sampleRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

void Biquad::Highpass(float hz, float q, int sampleRate) {
  float w = static_cast<float>(kTwoPi) * hz / sampleRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
}

// This form has a gain of 1 at the centre frequency whatever `q` is.
void Biquad::Bandpass(float hz, float q, int sampleRate) {
  float w = static_cast<float>(kTwoPi) * hz / sampleRate, cw = std::cos(w), alpha = std::sin(w) / (2 * q);
  Set(alpha, 0, -alpha, 1 + alpha, -2 * cw, 1 - alpha);
}

// Depends on the two previous inputs and outputs, so samples must be fed in order, with a separate
// filter for each signal.
float Biquad::Process(float x) {
  float y = _b0 * x + _b1 * _x1 + _b2 * _x2 - _a1 * _y1 - _a2 * _y2;
  _x2 = _x1;
  _x1 = x;
  _y2 = _y1;
  _y1 = y;
  return y;
}

void Kick(std::vector<float>& track, int sampleRate, float start, float gain) {
  size_t first = ToFrame(start, sampleRate), count = ToFrame(0.4f, sampleRate);
  EnsureSize(track, first + count);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / sampleRate;
    // The pitch drops from 120 Hz towards 45 Hz; after 30 ms it is about 72.6 Hz.
    float f = 45.0f + 75.0f * std::exp(-t / 0.03f);
    // The short rise avoids a click at the start, and the last factor reaches zero just as the 0.4
    // s window ends.
    float env = std::min(t / 0.0015f, 1.0f) * std::exp(-t / 0.14f) * (1.0f - t / 0.4f);
    track[first + i] += gain * env * static_cast<float>(std::sin(phase));
    phase += kTwoPi * f / sampleRate;
  }
}

void Snare(std::vector<float>& track, int sampleRate, float start, float gain, uint64_t seed) {
  size_t first = ToFrame(start, sampleRate), count = ToFrame(0.3f, sampleRate);
  EnsureSize(track, first + count);
  Noise noise(seed);
  Biquad band;
  band.Bandpass(1800, 0.7f, sampleRate);
  double phase = 0;
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / sampleRate;
    float attack = std::min(t / 0.001f, 1.0f), fade = 1.0f - t / 0.3f;
    float body = 0.4f * std::exp(-t / 0.04f) * static_cast<float>(std::sin(phase));
    float hiss = band.Process(noise.Next()) * 1.6f * std::exp(-t / 0.07f);
    track[first + i] += gain * attack * fade * (body + hiss);
    phase += kTwoPi * 190.0 / sampleRate;
  }
}

void Hat(std::vector<float>& track, int sampleRate, float start, float gain, uint64_t seed) {
  size_t first = ToFrame(start, sampleRate), count = ToFrame(0.1f, sampleRate);
  EnsureSize(track, first + count);
  Noise noise(seed);
  Biquad high;
  // Keeps the cutoff below half the sample rate: 7000 Hz stands at 22050, but 11025 would lower it
  // to 4410.
  high.Highpass(std::min(7000.0f, 0.4f * sampleRate), 0.8f, sampleRate);
  for (size_t i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / sampleRate;
    float env = std::min(t / 0.0008f, 1.0f) * std::exp(-t / 0.02f) * (1.0f - t / 0.1f);
    track[first + i] += gain * env * high.Process(noise.Next());
  }
}

// The track keeps its length, so echoes that would ring past its end are lost.
void Reverb(std::vector<float>& track, int sampleRate, float wet, float roomSize) {
  struct Comb {
    std::vector<float> Line;
    size_t Pos = 0;
    float Store = 0;
  };
  struct AllPass {
    std::vector<float> Line;
    size_t Pos = 0;
  };
  const float combMs[] = {29.7f, 37.1f, 41.1f, 43.7f};
  const float allMs[] = {5.0f, 1.7f};
  std::vector<Comb> combs;
  // The unequal delays keep the echoes from piling up on the same frames. A line has at least one
  // sample, as the position wraps modulo its size.
  for (float ms : combMs) combs.push_back({std::vector<float>(std::max<size_t>(1, ToFrame(ms * roomSize / 1000.0f, sampleRate)), 0.0f)});
  std::vector<AllPass> alls;
  for (float ms : allMs) alls.push_back({std::vector<float>(std::max<size_t>(1, ToFrame(ms / 1000.0f, sampleRate)), 0.0f)});
  const float feedback = 0.8f, damp = 0.3f;
  for (float& sample : track) {
    float in = sample * 0.25f, out = 0;
    for (Comb& c : combs) {
      float y = c.Line[c.Pos];
      // A one-pole lowpass inside the feedback path, so high frequencies fade faster on every trip
      // round the line.
      c.Store = y * (1 - damp) + c.Store * damp;
      c.Line[c.Pos] = in + c.Store * feedback;
      c.Pos = (c.Pos + 1) % c.Line.size();
      out += y;
    }
    for (AllPass& a : alls) {
      float b = a.Line[a.Pos];
      a.Line[a.Pos] = out + b * 0.6f;
      a.Pos = (a.Pos + 1) % a.Line.size();
      out = b - out * 0.6f;
    }
    sample += out * wet;
  }
}

// The modulo folds tails longer than a whole loop as well: with 100 frames, sample 230 lands on
// 30. `frames` must be above zero if the track holds samples; a shorter track is padded with
// silence.
void WrapTail(std::vector<float>& track, size_t frames) {
  for (size_t i = frames; i < track.size(); ++i) track[i % frames] += track[i];
  track.resize(frames, 0.0f);
}

void LoopReverb(std::vector<float>& loop, int sampleRate, float wet, float roomSize) {
  std::vector<float> twice(loop);
  twice.insert(twice.end(), loop.begin(), loop.end());
  Reverb(twice, sampleRate, wet, roomSize);
  std::copy(twice.begin() + static_cast<std::ptrdiff_t>(loop.size()), twice.end(), loop.begin());
}

float Peak(const std::vector<float>& samples) {
  float peak = 0;
  for (float s : samples) peak = std::max(peak, std::fabs(s));
  return peak;
}

// The default -3 dB is a peak of about 0.708, so a mix peaking at 1.4 is scaled by about 0.506.
// Silence is left untouched, as there is no peak to divide by.
void Normalize(std::vector<float>& samples, float peakDb) {
  float peak = Peak(samples);
  if (peak <= 0) return;
  float k = std::pow(10.0f, peakDb / 20.0f) / peak;
  for (float& s : samples) s *= k;
}

void FadeEdges(std::vector<float>& samples, int sampleRate, float seconds) {
  // Capping at half the length keeps the two ramps from overlapping. The first and last samples
  // get a gain of exactly 0.
  size_t n = std::min(samples.size() / 2, ToFrame(seconds, sampleRate));
  for (size_t i = 0; i < n; ++i) {
    float g = 0.5f - 0.5f * std::cos(static_cast<float>(kTwoPi * 0.5) * static_cast<float>(i) / static_cast<float>(n));
    samples[i] *= g;
    samples[samples.size() - 1 - i] *= g;
  }
}

}  // namespace AssetGen::Audio
