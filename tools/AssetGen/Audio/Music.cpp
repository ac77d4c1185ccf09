// The two music loops, written on a small step sequencer: a chord track, a bass line and a
// melody in the major pentatonic over it. A loop is an exact number of bars; its last
// half beat is left to ring out so the seam falls on near-silence, and whatever still
// rings past the end is folded onto the start.
#include "AssetGen/Audio/Sounds.h"

#include <cmath>

namespace AssetGen::Audio {

namespace {
constexpr int kRate = 22050;

struct Note {
  float Beat;    // from the start of the loop
  float Length;  // in beats
  float Midi;
  float Gain = 1.0f;
};

struct Sequencer {
  float Bpm;
  std::vector<float> Track;

  float Seconds(float beats) const { return beats * 60.0f / Bpm; }
  void Play(const Instrument& inst, const std::vector<Note>& notes, float gain) {
    for (const Note& n : notes) {
      Audio::Play(Track, kRate, inst, MidiToHz(n.Midi), Seconds(n.Beat), Seconds(n.Length), gain * n.Gain);
    }
  }
};

// Triad (plus the octave of the root when `four`) on `root`, minor when `minor`.
std::vector<float> Chord(float root, bool minor, bool four = false) {
  std::vector<float> c{root, root + (minor ? 3.0f : 4.0f), root + 7};
  if (four) c.push_back(root + 12);
  return c;
}

Buffer Finish(Sequencer& seq, float beats, float reverbWet, float room) {
  size_t frames = static_cast<size_t>(std::lround(seq.Seconds(beats) * kRate));
  WrapTail(seq.Track, frames);
  LoopReverb(seq.Track, kRate, reverbWet, room);
  Normalize(seq.Track);
  // A few milliseconds of ramp guarantee the seam starts and ends on zero.
  FadeEdges(seq.Track, kRate, 0.004f);
  return {kRate, 1, std::move(seq.Track)};
}
}  // namespace

Buffer MenuMusic() {
  // 64 BPM, 8 bars of 4/4 = 30 s, in C: C Am F G | C Em F G.
  Sequencer seq{64.0f, {}};
  struct Bar {
    float Root;
    bool Minor;
  };
  const Bar bars[8] = {{48, false}, {45, true}, {41, false}, {43, false}, {48, false}, {40, true}, {41, false}, {43, false}};
  std::vector<Note> pad, bass, arp;
  for (int b = 0; b < 8; ++b) {
    float beat = 4.0f * b;
    bool last = b == 7;
    for (float n : Chord(bars[b].Root + 12, bars[b].Minor)) pad.push_back({beat, last ? 2.6f : 3.7f, n});
    bass.push_back({beat, last ? 2.0f : 2.6f, bars[b].Root, 1.0f});
    if (!last) bass.push_back({beat + 3, 0.8f, bars[b].Root + 7, 0.7f});
    // Rolling music-box arpeggio, one note every half beat.
    std::vector<float> tones = Chord(bars[b].Root + 12, bars[b].Minor, true);
    const int pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    for (int s = 0; s < (last ? 5 : 8); ++s) arp.push_back({beat + 0.5f * s, 0.4f, tones[pattern[s]], s % 2 == 0 ? 1.0f : 0.75f});
  }
  // Melody on C D E G A.
  const std::vector<Note> melody = {
      {0, 1.5f, 76}, {1.5f, 0.5f, 79}, {2, 1, 81}, {3, 1, 79},      // C
      {4, 2, 76},    {6, 1, 74},       {7, 1, 72},                  // Am
      {8, 1, 69},    {9, 1, 72},       {10, 1.5f, 74}, {11.5f, 0.5f, 72},  // F
      {12, 3, 74},                                                  // G
      {16, 1.5f, 79}, {17.5f, 0.5f, 81}, {18, 1, 79}, {19, 1, 76},  // C
      {20, 2, 79},   {22, 1, 76},      {23, 1, 74},                 // Em
      {24, 1, 72},   {25, 1, 74},      {26, 1, 76},   {27, 1, 79},  // F
      {28, 2.4f, 74},                                               // G, leading home
  };
  seq.Play(SoftPad(), pad, 0.22f);
  seq.Play(PluckBass(), bass, 0.35f);
  seq.Play(MusicBox(), arp, 0.16f);
  seq.Play(Flute(), melody, 0.3f);
  return Finish(seq, 32.0f, 0.35f, 1.3f);
}

Buffer BuildingMusic() {
  // 128 BPM, 16 bars of 4/4 = 30 s, in G: G D Em C, four times. Groove alone for four
  // bars, then the tune and its answer, then the tune again.
  Sequencer seq{128.0f, {}};
  struct Bar {
    float Root;
    bool Minor;
  };
  const Bar cycle[4] = {{43, false}, {38, false}, {40, true}, {36, false}};
  std::vector<Note> bass, stabs, bells;
  for (int b = 0; b < 16; ++b) {
    const Bar& bar = cycle[b % 4];
    float beat = 4.0f * b;
    bool last = b == 15;
    // Bass: root, root, fifth, octave on the eighths of beats 1-2, then root and fifth.
    const float steps[][3] = {{0, 0.45f, 0}, {1, 0.45f, 0}, {1.5f, 0.4f, 7}, {2, 0.45f, 12}, {3, 0.45f, 0}, {3.5f, 0.4f, 7}};
    for (const auto& s : steps) {
      if (last && s[0] >= 3.5f) continue;
      bass.push_back({beat + s[0], s[1], bar.Root + s[2], s[0] == 0 ? 1.0f : 0.8f});
    }
    // Chord stabs on the off-beats give the bounce.
    for (int k = 0; k < (last ? 3 : 4); ++k) {
      for (float n : Chord(bar.Root + 24, bar.Minor)) stabs.push_back({beat + k + 0.5f, 0.3f, n});
    }
    if (b % 4 == 0) bells.push_back({beat, 0.3f, bar.Root + 36, 1.0f});
  }
  const std::vector<Note> phraseA = {
      {0, 0.5f, 71}, {0.5f, 0.5f, 74}, {1, 1, 79}, {2, 0.5f, 76}, {2.5f, 0.5f, 74}, {3, 1, 71},           // G
      {4, 0.5f, 69}, {4.5f, 0.5f, 74}, {5, 1, 81}, {6, 0.5f, 79}, {6.5f, 0.5f, 76}, {7, 1, 74},           // D
      {8, 1, 76},    {9, 0.5f, 79},    {9.5f, 0.5f, 76}, {10, 1, 74}, {11, 1, 71},                        // Em
      {12, 0.5f, 67}, {12.5f, 0.5f, 69}, {13, 0.5f, 71}, {13.5f, 0.5f, 74}, {14, 1.4f, 76},               // C
  };
  const std::vector<Note> phraseB = {
      {0, 0.5f, 74}, {0.5f, 0.5f, 76}, {1, 0.5f, 79}, {1.5f, 0.5f, 81}, {2, 1, 79}, {3, 1, 74},           // G
      {4, 0.5f, 76}, {4.5f, 0.5f, 74}, {5, 1, 69}, {6, 0.5f, 71}, {6.5f, 0.5f, 74}, {7, 1, 69},           // D
      {8, 0.5f, 71}, {8.5f, 0.5f, 74}, {9, 1, 76}, {10, 0.5f, 79}, {10.5f, 0.5f, 76}, {11, 1, 74},        // Em
      {12, 0.5f, 76}, {12.5f, 0.5f, 74}, {13, 1, 71}, {14, 1.4f, 67},                                     // C
  };
  std::vector<Note> lead;
  auto place = [&](const std::vector<Note>& phrase, float atBeat) {
    for (Note n : phrase) {
      n.Beat += atBeat;
      lead.push_back(n);
    }
  };
  place(phraseA, 16);
  place(phraseB, 32);
  place(phraseA, 48);
  seq.Play(PluckBass(), bass, 0.42f);
  seq.Play(Stab(), stabs, 0.1f);
  seq.Play(Bell(), bells, 0.2f);
  seq.Play(SoftSquare(), lead, 0.24f);
  for (int b = 0; b < 16; ++b) {
    float beat = 4.0f * b;
    bool last = b == 15;
    Kick(seq.Track, kRate, seq.Seconds(beat), 0.4f);
    Kick(seq.Track, kRate, seq.Seconds(beat + 2), 0.36f);
    if (b % 2 == 1 && !last) Kick(seq.Track, kRate, seq.Seconds(beat + 2.5f), 0.24f);
    Snare(seq.Track, kRate, seq.Seconds(beat + 1), 0.22f, 0x5000 + static_cast<uint64_t>(b) * 2);
    if (!last) Snare(seq.Track, kRate, seq.Seconds(beat + 3), 0.22f, 0x5001 + static_cast<uint64_t>(b) * 2);
    for (int e = 0; e < 8; ++e) {
      if (last && e >= 5) break;
      Hat(seq.Track, kRate, seq.Seconds(beat + 0.5f * e), e % 2 == 1 ? 0.09f : 0.05f, 0x4A70 + static_cast<uint64_t>(b * 8 + e));
    }
  }
  return Finish(seq, 64.0f, 0.18f, 1.0f);
}

}  // namespace AssetGen::Audio
