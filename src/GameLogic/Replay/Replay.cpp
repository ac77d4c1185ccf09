/*
 * Turns a recorded run into a compact byte string and back. EncodeReplay writes the fields through
 * Writer, compresses them with Zstandard and puts a format mark in front; DecodeReplay checks the
 * mark and the sizes, decompresses, and reads the same fields in the same order through Reader.
 * The stream carries no field names, so a change on one side needs the same change on the other
 * and a new mark. Frames and drops are stored as differences from their predecessors, and both
 * sides must keep identical running state.
 */
#include "GameLogic/Replay/Replay.h"

#include <zstd.h>

#include <bit>
#include <cmath>
#include <cstring>

namespace GameLogic {

namespace {

constexpr std::string_view kMagic = "TSRP2\n";
constexpr std::string_view kMagicV1 = "TSRP1\n";
// 64 MiB, the most that a replay may claim to unpack to.
constexpr size_t kMaxRawBytes = 64u << 20;

// Maps signed to unsigned so that small magnitudes stay small: 0, -1, 1, -2 become 0, 1, 2, 3. A
// plain cast would turn -1 into a ten-byte varint.
uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t UnZigZag(uint64_t z) { return static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1)); }

class Writer {
 public:
  // Seven bits per byte, lowest first, with the high bit set while more follow: 300 becomes AC 02.
  void Varint(uint64_t v) {
    while (v >= 0x80) {
      _out.push_back(static_cast<char>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    _out.push_back(static_cast<char>(v));
  }
  void Signed(int64_t v) { Varint(ZigZag(v)); }
  // Shifting fixes the byte order as lowest first, whatever the machine's own order is.
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) _out.push_back(static_cast<char>(v >> (8 * i)));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) _out.push_back(static_cast<char>(v >> (8 * i)));
  }
  void Double(double d) { U64(std::bit_cast<uint64_t>(d)); }
  void Float(float f) { U32(std::bit_cast<uint32_t>(f)); }
  void String(const std::string& s) {
    Varint(s.size());
    _out += s;
  }
  std::string& Bytes() { return _out; }

 private:
  std::string _out;
};

class Reader {
 public:
  explicit Reader(std::string_view in) : _in(in) {}
  uint64_t Varint() {
    uint64_t v = 0;
    // Ten bytes are enough for 64 bits; if the tenth still announces another, the loop ends and
    // the number is refused.
    for (int shift = 0; shift < 64; shift += 7) {
      uint8_t b = Byte();
      v |= static_cast<uint64_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
    throw ReplayError("the replay has a malformed number");
  }
  int64_t Signed() { return UnZigZag(Varint()); }
  int32_t Int32() {
    int64_t v = Signed();
    if (v < INT32_MIN || v > INT32_MAX) throw ReplayError("the replay has a number out of range");
    return static_cast<int32_t>(v);
  }
  // Bounds a length before the caller reserves memory or loops by it.
  uint64_t Count(uint64_t max) {
    uint64_t n = Varint();
    if (n > max) throw ReplayError("the replay is longer than allowed");
    return n;
  }
  uint64_t U64() {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(Byte()) << (8 * i);
    return v;
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return v;
  }
  double Double() {
    double d = std::bit_cast<double>(U64());
    if (!std::isfinite(d)) throw ReplayError("the replay has a number that is not finite");
    return d;
  }
  float Float() {
    float f = std::bit_cast<float>(U32());
    if (!std::isfinite(f)) throw ReplayError("the replay has a number that is not finite");
    return f;
  }
  std::string String(size_t max) {
    size_t n = Count(max);
    // _pos never exceeds the size, so this subtraction cannot wrap, while adding n to _pos could
    // for a huge n.
    if (_in.size() - _pos < n) throw ReplayError("the replay is cut short");
    std::string s(_in.substr(_pos, n));
    _pos += n;
    return s;
  }
  bool AtEnd() const { return _pos == _in.size(); }

 private:
  uint8_t Byte() {
    if (_pos >= _in.size()) throw ReplayError("the replay is cut short");
    return static_cast<uint8_t>(_in[_pos++]);
  }
  std::string_view _in;
  size_t _pos = 0;
};

// Frame tags: low two bits say what follows.
enum FrameTag : uint64_t { kRepeat = 0, kMicros = 1, kRaw = 2, kRawScaled = 3 };

// Whole microseconds when the delta is exactly that (real-time frames are).
bool AsMicros(double d, int64_t& micros) {
  // Written as a negated range so that NaN, which fails every comparison, is turned away too.
  if (!(d >= 0 && d <= 1)) return false;
  micros = std::llround(d * 1e6);
  // The division must give back the very same double. 0.016667 passes as 16667, but 1.0 / 60 also
  // rounds to 16667 and fails, so it is stored raw.
  return static_cast<double>(micros) / 1e6 == d;
}

// Frames and drops, as the file holds them.
void WriteInputs(Writer& w, const Replay& r) {
  w.Varint(r.Frames.size());
  // The decoder starts from this same imaginary frame, so a first frame equal to it can be written
  // as a repeat.
  ReplayFrame prev{0, r.StartTimeScale};
  int64_t prevMicros = 0;
  for (const ReplayFrame& f : r.Frames) {
    int64_t micros = 0;
    if (f == prev) {
      w.Varint(kRepeat);
    } else if (f.Scale == prev.Scale && AsMicros(f.Delta, micros)) {
      // The tag and the zigzagged difference share one varint. Going from 16000 to 16667
      // microseconds gives 667, zigzag 1334, and 1334 * 4 + 1 = 5337, which takes two bytes.
      w.Varint(ZigZag(micros - prevMicros) << 2 | kMicros);
    } else if (f.Scale == prev.Scale) {
      w.Varint(kRaw);
      w.Double(f.Delta);
    } else {
      w.Varint(kRawScaled);
      w.Double(f.Delta);
      w.Float(f.Scale);
    }
    // Raw frames update the base as well when they are whole microseconds. The decoder applies the
    // same test, otherwise later differences would be added to another base.
    if (AsMicros(f.Delta, micros)) prevMicros = micros;
    prev = f;
  }

  w.Varint(r.Drops.size());
  uint32_t last = 0;
  for (uint32_t d : r.Drops) {
    // Stores gaps, so drops at frames 120 and 185 become 120 and 65. The list must ascend, since
    // the subtraction is unsigned.
    w.Varint(d - last);
    last = d;
  }
}

// The mixing step of the SplitMix64 generator. Each operation is invertible, so different inputs
// give different outputs.
uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

std::string ReplayBuild() {
  // run-logic is raised whenever the same inputs would give another run (2: the sway turns
  // rooms about their seats, which moves their colliders).
#ifdef TOWERSTACK_VERSION
  return "towerstack " TOWERSTACK_VERSION " run-logic 2";
#else
  return "towerstack run-logic 2";
#endif
}

uint64_t RunSeed(const Replay& r) {
  // FNV-1a over the account, then mixed: any change of either gives another stream.
  uint64_t h = 0xCBF29CE484222325ull;
  for (unsigned char c : r.Account) h = (h ^ c) * 0x100000001B3ull;
  // For one account, different seeds always give different results, because both the xor and the
  // mixing are invertible.
  return SplitMix(r.Seed ^ SplitMix(h));
}

// Holds only the starting time scale, the frames and the drops, uncompressed. Seed, account and
// landings are left out, so runs that differ only in those give equal bytes.
std::string ReplayInputs(const Replay& r) {
  Writer w;
  w.String("inputs 1");
  w.Float(r.StartTimeScale);
  WriteInputs(w, r);
  return std::move(w.Bytes());
}

double Replay::PlayedSeconds() const {
  double t = 0;
  // A long frame counts for at most 0.1 seconds before scaling: a delta of 0.25 at scale 2 adds
  // 0.2, not 0.5.
  for (const ReplayFrame& f : Frames) t += std::min(f.Delta, 0.1) * f.Scale;
  return t;
}

std::string EncodeReplay(const Replay& r) {
  Writer w;
  w.String(r.Build);
  w.String(r.Account);
  w.U64(r.Seed);
  w.Signed(r.MaxHomeLimit);
  w.Double(r.StartTime);
  w.Double(r.StartUnscaledTime);
  w.Double(r.StartAccumulator);
  w.Float(r.StartTimeScale);

  WriteInputs(w, r);
  w.Varint(r.Landings.size());
  uint32_t last = 0;
  for (const ReplayLanding& l : r.Landings) {
    // The gap is 0 when two landings share a frame, which the decoder accepts for landings but not
    // for drops.
    w.Varint(l.Frame - last);
    last = l.Frame;
    w.Varint(l.Landed ? 1 : 0);
    w.Float(l.Offset);
    w.Signed(l.Rooms);
    w.Signed(l.Hp);
    w.Signed(l.Combo);
  }
  w.Signed(r.Rooms);
  w.Signed(r.MaxCombo);
  w.U64(r.EndRandom);

  const std::string& raw = w.Bytes();
  std::string out(kMagic);
  // The buffer is sized for the worst case that compression can produce, then cut to the bytes
  // actually written.
  size_t bound = ZSTD_compressBound(raw.size());
  out.resize(kMagic.size() + bound);
  size_t n = ZSTD_compress(out.data() + kMagic.size(), bound, raw.data(), raw.size(), 19);
  if (ZSTD_isError(n)) throw ReplayError(std::string("the replay could not be compressed: ") + ZSTD_getErrorName(n));
  out.resize(kMagic.size() + n);
  return out;
}

Replay DecodeReplay(std::string_view bytes) {
  if (bytes.size() > kMaxReplayBytes) throw ReplayError("the replay is larger than allowed");
  // Tested before the general mark check so that an older replay gets its own error type instead
  // of passing for a foreign file.
  if (bytes.substr(0, kMagicV1.size()) == kMagicV1)
    throw ReplayFormatError("the replay is in format 1 (an older build, no account); this build reads format 2");
  if (bytes.substr(0, kMagic.size()) != kMagic) throw ReplayError("not a replay file");
  bytes.remove_prefix(kMagic.size());
  // The size claimed by the frame header is checked before memory is allocated for it. Data that
  // does not state its size is refused as well.
  unsigned long long size = ZSTD_getFrameContentSize(bytes.data(), bytes.size());
  if (size == ZSTD_CONTENTSIZE_ERROR || size == ZSTD_CONTENTSIZE_UNKNOWN || size > kMaxRawBytes)
    throw ReplayError("the replay's compressed data is unusable");
  std::string raw(static_cast<size_t>(size), '\0');
  size_t n = ZSTD_decompress(raw.data(), raw.size(), bytes.data(), bytes.size());
  // The output must also fill the claimed size exactly; a shorter result would leave zero bytes at
  // the end to be read as fields.
  if (ZSTD_isError(n) || n != raw.size()) throw ReplayError("the replay's compressed data is damaged");

  Reader in(raw);
  Replay r;
  r.Build = in.String(200);
  r.Account = in.String(kMaxReplayAccount);
  r.Seed = in.U64();
  r.MaxHomeLimit = in.Int32();
  r.StartTime = in.Double();
  r.StartUnscaledTime = in.Double();
  r.StartAccumulator = in.Double();
  r.StartTimeScale = in.Float();

  size_t frames = in.Count(kMaxReplayFrames);
  r.Frames.reserve(frames);
  ReplayFrame prev{0, r.StartTimeScale};
  int64_t prevMicros = 0;
  for (size_t i = 0; i < frames; ++i) {
    uint64_t tag = in.Varint();
    ReplayFrame f = prev;
    switch (tag & 3) {
      case kRepeat:
        if (tag != kRepeat) throw ReplayError("the replay has a malformed frame");
        break;
      case kMicros: {
        // Reverses the encoder's packing: 5337 >> 2 is 1334, which unzigzags to 667, and 16000 +
        // 667 gives 16667. The shift leaves at most 62 bits, so the sum cannot overflow before the
        // range check.
        int64_t micros = prevMicros + UnZigZag(tag >> 2);
        if (micros < 0 || micros > 1'000'000) throw ReplayError("the replay has a frame out of range");
        f.Delta = static_cast<double>(micros) / 1e6;
        break;
      }
      case kRaw:
        f.Delta = in.Double();
        break;
      default:
        f.Delta = in.Double();
        f.Scale = in.Float();
        break;
    }
    // Only the microsecond tag may carry further bits. A tag of 6 has the low bits of a raw frame
    // but is not equal to it, so it is refused.
    if (tag != kRepeat && tag != kRaw && tag != kRawScaled && (tag & 3) != kMicros)
      throw ReplayError("the replay has a malformed frame");
    if (f.Delta < 0 || f.Delta > 1 || f.Scale < 0 || f.Scale > 100) throw ReplayError("the replay has a frame out of range");
    int64_t micros = 0;
    if (AsMicros(f.Delta, micros)) prevMicros = micros;
    r.Frames.push_back(f);
    prev = f;
  }

  // There can be no more drops than frames, and the landings below have the same limit.
  size_t drops = in.Count(frames);
  uint64_t at = 0;
  for (size_t i = 0; i < drops; ++i) {
    at += in.Varint();
    // Drop frames count from 1 up to the number of frames. With 600 frames, 0, 601 or the same
    // frame twice in a row is refused.
    if (at == 0 || at > frames || (i > 0 && at == r.Drops.back())) throw ReplayError("the replay has a drop out of order");
    r.Drops.push_back(static_cast<uint32_t>(at));
  }
  size_t landings = in.Count(frames);
  at = 0;
  for (size_t i = 0; i < landings; ++i) {
    ReplayLanding l;
    at += in.Varint();
    if (at > frames) throw ReplayError("the replay has a landing out of order");
    l.Frame = static_cast<uint32_t>(at);
    uint64_t kind = in.Varint();
    if (kind > 1) throw ReplayError("the replay has a malformed landing");
    l.Landed = kind == 1;
    l.Offset = in.Float();
    l.Rooms = in.Int32();
    l.Hp = in.Int32();
    l.Combo = in.Int32();
    r.Landings.push_back(l);
  }
  r.Rooms = in.Int32();
  r.MaxCombo = in.Int32();
  r.EndRandom = in.U64();
  // Leftover bytes mean that the content does not match this layout, even though each field could
  // be read.
  if (!in.AtEnd()) throw ReplayError("the replay has trailing data");
  return r;
}

}  // namespace GameLogic
