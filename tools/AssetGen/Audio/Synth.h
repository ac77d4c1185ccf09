// Small additive synthesiser for the sound effects and music loops: instruments made of
// partials under an ADSR envelope, a few filtered-noise drums, a plain reverb, and the
// helpers that turn a rendered loop into one that repeats without a seam.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace AssetGen::Audio {

// Interleaved samples in [-1, 1].
struct Buffer {
  int SampleRate = 44100;
  int Channels = 1;
  std::vector<float> Samples;

  size_t Frames() const { return Channels > 0 ? Samples.size() / static_cast<size_t>(Channels) : 0; }
  double Seconds() const { return static_cast<double>(Frames()) / SampleRate; }
};

float MidiToHz(float note);

struct Adsr {
  float Attack = 0.01f, Decay = 0.1f, Sustain = 0.7f, Release = 0.2f;
  // Level at time t after note-on for a note held `gate` seconds.
  float At(float t, float gate) const;
};

struct Partial {
  float Ratio = 1;  // of the fundamental
  float Amp = 1;
  float Decay = 0;  // extra exponential decay, per second
};

struct Instrument {
  std::vector<Partial> Partials;
  Adsr Envelope;
  float VibratoHz = 0;
  float VibratoSemitones = 0;
  float VibratoDelay = 0.2f;  // seconds before the vibrato fades in
  float DetuneCents = 0;      // > 0 adds a second, slightly sharp voice for warmth
};

// Adds one note to a mono track. `glideSemitones` bends the pitch linearly over the gate.
void Play(std::vector<float>& track, int sampleRate, const Instrument& inst, float hz, float start, float gate,
          float gain, float glideSemitones = 0);

// Ready-made voices shared by the effects and the music.
Instrument Bell();
Instrument MusicBox();
Instrument SoftPad();
Instrument Flute();
Instrument SoftSquare();
Instrument PluckBass();
Instrument Brass();
Instrument Stab();

// Deterministic white noise in [-1, 1].
class Noise {
 public:
  explicit Noise(uint64_t seed) : _state(seed * 2 + 1) {}
  float Next();

 private:
  uint64_t _state;
};

// RBJ biquad.
class Biquad {
 public:
  void Lowpass(float hz, float q, int sampleRate);
  void Highpass(float hz, float q, int sampleRate);
  void Bandpass(float hz, float q, int sampleRate);
  float Process(float x);

 private:
  void Set(float b0, float b1, float b2, float a0, float a1, float a2);
  float _b0 = 1, _b1 = 0, _b2 = 0, _a1 = 0, _a2 = 0;
  float _x1 = 0, _x2 = 0, _y1 = 0, _y2 = 0;
};

void Kick(std::vector<float>& track, int sampleRate, float start, float gain);
void Snare(std::vector<float>& track, int sampleRate, float start, float gain, uint64_t seed);
void Hat(std::vector<float>& track, int sampleRate, float start, float gain, uint64_t seed);

// Schroeder reverb (four damped combs, two allpasses), mixed in place.
void Reverb(std::vector<float>& track, int sampleRate, float wet, float roomSize);

// Folds everything past `frames` back onto the start, so notes ringing over the loop
// point continue into the next pass.
void WrapTail(std::vector<float>& track, size_t frames);
// Reverb for a loop: runs over two passes and keeps the second, whose start already
// holds the tail of the end.
void LoopReverb(std::vector<float>& loop, int sampleRate, float wet, float roomSize);

float Peak(const std::vector<float>& samples);
// Scales so the peak sits at `peakDb` dBFS (-3 by default).
void Normalize(std::vector<float>& samples, float peakDb = -3.0f);
// Raised-cosine ramps over the first and last `seconds`.
void FadeEdges(std::vector<float>& samples, int sampleRate, float seconds);

}  // namespace AssetGen::Audio
