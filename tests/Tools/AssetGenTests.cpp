// The committed textures and sounds against the generator's catalogue: each file exists
// with its documented size and format, is what the generator draws today, and keeps its
// promises about alpha, vertical tiling, levels and silent loop seams.
#include "AssetGen/Audio/Wav.h"
#include "AssetGen/SoundCatalog.h"
#include "AssetGen/TextureCatalog.h"
#include "Platform/Engine/AssetSource.h"
#include "Support/TestApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace {

using AssetGen::AlphaUse;
using AssetGen::SoundAsset;
using AssetGen::TextureAsset;

// A decoded picture with rows packed without padding, four bytes per pixel, top row first. At does
// not check its range: x must be below Width and y below Height.
struct Image {
  int Width = 0, Height = 0;
  bool HasAlphaChannel = false;
  std::vector<uint8_t> Rgba;
  const uint8_t* At(int x, int y) const { return &Rgba[(static_cast<size_t>(y) * Width + x) * 4]; }
};

std::optional<Image> LoadPng(const std::string& path) {
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return std::nullopt;
  Image img;
  // Read from the surface as loaded, because the RGBA32 copy made next has an alpha channel
  // whatever the file had.
  img.HasAlphaChannel = raw->format->Amask != 0;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return std::nullopt;
  img.Width = s->w;
  img.Height = s->h;
  img.Rgba.resize(static_cast<size_t>(s->w) * s->h * 4);
  for (int y = 0; y < s->h; ++y) {
    // The surface's rows can be padded up to pitch while Rgba has no padding, so one copy of the
    // whole block would shift the rows.
    std::memcpy(&img.Rgba[static_cast<size_t>(y) * s->w * 4], static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                static_cast<size_t>(s->w) * 4);
  }
  SDL_FreeSurface(s);
  return img;
}

// Mean difference of premultiplied channels between row a and row b, in 0..255 steps.
double RowDifference(const Image& img, int a, int b) {
  double sum = 0;
  for (int x = 0; x < img.Width; ++x) {
    const uint8_t *p = img.At(x, a), *q = img.At(x, b);
    // Colours are weighted by their alpha, so the colour stored under a fully transparent pixel
    // does not count. Alpha is compared on its own below.
    for (int c = 0; c < 3; ++c) sum += std::fabs(p[c] * p[3] / 255.0 - q[c] * q[3] / 255.0);
    sum += std::abs(p[3] - q[3]);
  }
  // Averages over four channels per pixel: two opaque rows of 100 pixels that differ by 4 in red
  // alone give 400 / 400 = 1.0.
  return sum / (img.Width * 4.0);
}

// The same measure as RowDifference, taken between two columns and averaged over the height.
double ColumnDifference(const Image& img, int a, int b) {
  double sum = 0;
  for (int y = 0; y < img.Height; ++y) {
    const uint8_t *p = img.At(a, y), *q = img.At(b, y);
    for (int c = 0; c < 3; ++c) sum += std::fabs(p[c] * p[3] / 255.0 - q[c] * q[3] / 255.0);
    sum += std::abs(p[3] - q[3]);
  }
  return sum / (img.Height * 4.0);
}

// A file that cannot be opened gives an empty string, which ParseWav then rejects as shorter than
// a header.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Reads four bytes, lowest first: 44 AC 00 00 (hex) is 44100. The bytes go through uint8_t so that
// values from 0x80 up are not sign-extended, and the top one is widened before its shift to keep
// it out of int's sign bit. The caller makes sure that at + 3 is inside b.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

// Samples holds the channels interleaved, scaled to -1 up to just below 1, so its size is frames
// times Channels.
struct Wav {
  int Channels = 0, SampleRate = 0, Bits = 0;
  std::vector<float> Samples;
};

// Parses the canonical layout the generator promises; an empty optional names no reason,
// so the caller checks each field with its own message.
std::optional<Wav> ParseWav(const std::string& b, std::string* why) {
  // Stores the reason and yields the empty result in one step; why must not be null.
  auto fail = [&](const char* reason) {
    *why = reason;
    return std::nullopt;
  };
  // This has to come first: the checks below read fixed offsets up to byte 43 without looking at
  // the size again.
  if (b.size() < 44) return fail("shorter than a header");
  if (b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return fail("not RIFF/WAVE");
  // The RIFF size leaves out the first 8 bytes and the data size the whole 44-byte header: a file
  // of 1044 bytes must state 1036 and 1000.
  if (U32(b, 4) != b.size() - 8) return fail("RIFF size does not match the file");
  if (b.compare(12, 4, "fmt ") != 0 || U32(b, 16) != 16 || U16(b, 20) != 1) return fail("no 16-byte PCM fmt chunk");
  Wav w;
  w.Channels = U16(b, 22);
  w.SampleRate = static_cast<int>(U32(b, 24));
  w.Bits = U16(b, 34);
  // Stereo at 44100 Hz with 16 bits needs a byte rate of 44100 * 2 * 16 / 8 = 176400 and a block
  // align of 4.
  if (U32(b, 28) != static_cast<uint32_t>(w.SampleRate * w.Channels * w.Bits / 8)) return fail("byte rate inconsistent");
  if (U16(b, 32) != w.Channels * w.Bits / 8) return fail("block align inconsistent");
  if (b.compare(36, 4, "data") != 0 || U32(b, 40) != b.size() - 44) return fail("data chunk size does not match");
  // Reads two bytes per sample whatever Bits says, so Samples has meaning only for 16-bit files;
  // the format test checks Bits separately.
  for (size_t at = 44; at + 1 < b.size(); at += 2) w.Samples.push_back(static_cast<int16_t>(U16(b, at)) / 32768.0f);
  return w;
}

// Root mean square over the half-open range from..to, counted in interleaved samples, not frames.
// An empty range gives 0.
double Rms(const std::vector<float>& s, size_t from, size_t to) {
  double sum = 0;
  for (size_t i = from; i < to; ++i) sum += static_cast<double>(s[i]) * s[i];
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

std::string TexturePath(const TextureAsset& t) { return Testing::SourceAssetsDir() + "/" + t.RelativePath(); }
std::string SoundPath(const SoundAsset& s) { return Testing::SourceAssetsDir() + "/" + s.RelativePath(); }

}  // namespace

TEST(AssetGenCatalogTest, AddressesAreUniqueAndResolveToTheCommittedFiles) {
  // Must exist before the source is built, or messages logged during its construction would be
  // missed.
  Testing::LogCapture log;
  Engine::DirectoryAssetSource source(Testing::SourceAssetsDir());
  EXPECT_FALSE(log.Contains("is used by both")) << "two files share an address";
  std::set<std::string> names;
  // Textures and sounds go into the same set, so a sound may not reuse a texture's name either. A
  // failed ASSERT leaves only this lambda, and the loops go on to the next asset.
  auto check = [&](const std::string& name, const std::string& relative) {
    EXPECT_TRUE(names.insert(name).second) << name << " is listed twice";
    ASSERT_TRUE(source.Contains(name)) << name;
    EXPECT_NE(source.Describe(name).find(relative), std::string::npos) << name << " resolves to " << source.Describe(name);
  };
  for (const TextureAsset& t : AssetGen::TextureCatalog()) check(t.Name, t.RelativePath());
  for (const SoundAsset& s : AssetGen::SoundCatalog()) check(s.Name, s.RelativePath());
}

TEST(AssetGenTextureTest, CommittedPngsHaveTheDocumentedSizeAndAlpha) {
  for (const TextureAsset& t : AssetGen::TextureCatalog()) {
    SCOPED_TRACE(t.Name);
    std::optional<Image> img = LoadPng(TexturePath(t));
    ASSERT_TRUE(img) << "cannot decode " << TexturePath(t) << ": " << IMG_GetError();
    EXPECT_EQ(img->Width, t.Width);
    EXPECT_EQ(img->Height, t.Height);
    std::vector<uint8_t> alphas;
    for (size_t i = 3; i < img->Rgba.size(); i += 4) alphas.push_back(img->Rgba[i]);
    std::sort(alphas.begin(), alphas.end());
    // After sorting, front is the lowest alpha, back the highest and the middle entry the median;
    // of four values 0, 10, 200, 255 it is 200.
    uint8_t median = alphas[alphas.size() / 2];
    switch (t.Alpha) {
      case AlphaUse::Opaque:
        EXPECT_EQ(alphas.front(), 255) << "an opaque texture has see-through pixels";
        break;
      case AlphaUse::Cutout:
        EXPECT_TRUE(img->HasAlphaChannel);
        EXPECT_EQ(alphas.front(), 0) << "a cut-out needs a transparent background";
        EXPECT_GE(alphas.back(), 200) << "the shape itself should be close to solid";
        break;
      case AlphaUse::Translucent:
        EXPECT_TRUE(img->HasAlphaChannel);
        // The median describes the bulk of the picture, so a few clear corner pixels or solid
        // strokes do not decide the result.
        EXPECT_GT(median, 25) << "the plate should still show";
        EXPECT_LT(median, 250) << "the plate should let the scene through";
        break;
    }
  }
}

TEST(AssetGenTextureTest, RoomsFillTheirBoxSoPhysicsAndPictureMatch) {
  for (const TextureAsset& t : AssetGen::TextureCatalog()) {
    if (t.Folder != "Rooms") continue;
    SCOPED_TRACE(t.Name);
    std::optional<Image> img = LoadPng(TexturePath(t));
    ASSERT_TRUE(img);
    // Bottom corners and the bottom edge are solid for every storey, the top ones too
    // except for the roof storey, whose antenna and garden stand against the sky.
    for (int x : {0, t.Width / 2, t.Width - 1}) EXPECT_EQ(img->At(x, t.Height - 1)[3], 255) << "x=" << x;
    // The bottom edge is checked for each room, the top edge for each one but room_top. Three
    // points stand for an edge: at width 256 they are x = 0, 128 and 255.
    if (t.Name != "room_top") {
      for (int x : {0, t.Width / 2, t.Width - 1}) EXPECT_EQ(img->At(x, 0)[3], 255) << "x=" << x;
    }
  }
}

TEST(AssetGenTextureTest, VerticalTilesMeetWithoutASeam) {
  // Written out here so that a texture that loses its TilesVertically flag fails the comparison
  // with seen instead of being skipped quietly.
  const std::set<std::string> mustTile{"room_body",      "room_body_blue", "room_body_mint", "room_body_rose",
                                       "room_body_gold", "room_milestone", "starry_sky"};
  std::set<std::string> seen;
  for (const TextureAsset& t : AssetGen::TextureCatalog()) {
    if (!t.TilesVertically) continue;
    seen.insert(t.Name);
    SCOPED_TRACE(t.Name);
    std::optional<Image> img = LoadPng(TexturePath(t));
    ASSERT_TRUE(img);
    // The last row runs into the first; they must be as alike as neighbouring rows are.
    double seam = RowDifference(*img, t.Height - 1, 0);
    std::vector<double> inner;
    for (int y = 0; y + 1 < t.Height; ++y) inner.push_back(RowDifference(*img, y, y + 1));
    std::sort(inner.begin(), inner.end());
    // The 90th percentile of the neighbour differences: 256 rows give 255 of them, and index 255 *
    // 9 / 10 = 229 is taken. A few hard edges inside the picture therefore do not loosen the
    // limit.
    double typical = inner[inner.size() * 9 / 10];
    // The floor of 2.0 keeps a very smooth texture, whose rows hardly differ, from failing over a
    // tiny step.
    EXPECT_LE(seam, std::max(2.0, typical)) << "seam " << seam << " vs neighbouring rows " << typical;
  }
  EXPECT_EQ(seen, mustTile);
  // Textures repeated along a line (the cable) meet side by side.
  std::set<std::string> alongLines;
  for (const TextureAsset& t : AssetGen::TextureCatalog()) {
    if (!t.TilesHorizontally) continue;
    alongLines.insert(t.Name);
    SCOPED_TRACE(t.Name);
    std::optional<Image> img = LoadPng(TexturePath(t));
    ASSERT_TRUE(img);
    // Same rule as for rows, turned sideways: the last column is followed by the first.
    double seam = ColumnDifference(*img, t.Width - 1, 0);
    std::vector<double> inner;
    for (int x = 0; x + 1 < t.Width; ++x) inner.push_back(ColumnDifference(*img, x, x + 1));
    std::sort(inner.begin(), inner.end());
    EXPECT_LE(seam, std::max(2.0, inner[inner.size() * 9 / 10]));
  }
  EXPECT_EQ(alongLines, std::set<std::string>{"cable"});
  // The room storey goes further: its top and bottom rows are the same floor slab.
  for (const TextureAsset& t : AssetGen::TextureCatalog()) {
    if (t.Name != "room_body") continue;
    std::optional<Image> img = LoadPng(TexturePath(t));
    ASSERT_TRUE(img);
    // An absolute limit, stricter than the seam check, which would accept any step as large as the
    // picture's own row changes.
    EXPECT_LE(RowDifference(*img, 0, t.Height - 1), 0.5);
  }
}

TEST(AssetGenTextureTest, CommittedPngsMatchWhatTheGeneratorDrawsNow) {
  for (const TextureAsset& t : AssetGen::TextureCatalog()) {
    SCOPED_TRACE(t.Name);
    std::optional<Image> img = LoadPng(TexturePath(t));
    ASSERT_TRUE(img);
    AssetGen::Canvas drawn = t.Draw();
    // Equal sizes are required before the loop, which uses one index for both buffers.
    ASSERT_EQ(drawn.Width(), img->Width);
    ASSERT_EQ(drawn.Height(), img->Height);
    std::vector<uint8_t> fresh = drawn.ToRgba8();
    // A compiler may round a few pixels the other way; a stale file differs far more.
    size_t off = 0;
    for (size_t i = 0; i < fresh.size(); i += 4) {
      int a = fresh[i + 3], b = img->Rgba[i + 3];
      bool differs = std::abs(a - b) > 2;
      // Each colour is weighted by its own picture's alpha, so differences hidden under
      // transparency do not count. The loop ends at the first channel that differs, and a pixel
      // counts once.
      for (int c = 0; c < 3 && !differs; ++c) differs = std::fabs(fresh[i + c] * a / 255.0 - img->Rgba[i + c] * b / 255.0) > 2.0;
      if (differs) ++off;
    }
    // Allows one pixel in a thousand, rounded down: 65 for a 256×256 texture, and none below 1000
    // pixels.
    EXPECT_LE(off, fresh.size() / 4 / 1000) << off << " pixels differ; rerun towerstack-assetgen --out Assets";
  }
}

TEST(AssetGenSoundTest, CommittedWavsAreValidPcmAtTheDocumentedFormatAndLevel) {
  for (const SoundAsset& s : AssetGen::SoundCatalog()) {
    SCOPED_TRACE(s.Name);
    std::string why;
    std::optional<Wav> wav = ParseWav(ReadFile(SoundPath(s)), &why);
    ASSERT_TRUE(wav) << SoundPath(s) << ": " << why;
    EXPECT_EQ(wav->Bits, 16);
    EXPECT_EQ(wav->Channels, s.Channels);
    EXPECT_EQ(wav->SampleRate, s.SampleRate);
    // Divides by the channels too, since samples are interleaved: 88200 samples of 44100 Hz stereo
    // last 1 second.
    double seconds = static_cast<double>(wav->Samples.size()) / (s.SampleRate * s.Channels);
    EXPECT_NEAR(seconds, s.Seconds, s.Seconds * 0.02);
    float peak = 0;
    for (float v : wav->Samples) peak = std::max(peak, std::fabs(v));
    // Decibels relative to full scale: the peak has to lie between about 0.50 (-6 dB) and 0.89 (-1
    // dB).
    double peakDb = 20 * std::log10(peak);
    EXPECT_LT(peakDb, -1.0) << "no headroom";
    EXPECT_GT(peakDb, -6.0) << "quieter than the rest of the set";
    EXPECT_GT(20 * std::log10(Rms(wav->Samples, 0, wav->Samples.size())), -30.0) << "nearly silent";
    // Every sound starts and ends on silence, so starting, cutting or looping never clicks.
    const size_t n = wav->Samples.size();
    // Looks at the first and last three interleaved samples; 0.005 is about 164 of the 32768 steps
    // of a 16-bit sample.
    for (size_t i = 0; i < 3; ++i) {
      EXPECT_LT(std::fabs(wav->Samples[i]), 0.005f) << "starts with a step at sample " << i;
      EXPECT_LT(std::fabs(wav->Samples[n - 1 - i]), 0.005f) << "ends with a step " << i << " samples before the end";
    }
    if (s.Loops) {
      // Not just the final ramp: the music itself has died down before the seam.
      const size_t tail = static_cast<size_t>(0.03 * s.SampleRate) * s.Channels;
      // The tail is the last 0.03 s, cut to whole frames before it is multiplied by the channels:
      // 1323 frames or 2646 samples for 44100 Hz stereo.
      EXPECT_LT(Rms(wav->Samples, wav->Samples.size() - tail, wav->Samples.size()), 0.03);
      EXPECT_LT(std::fabs(wav->Samples.back() - wav->Samples.front()), 0.01f);
    }
  }
}

TEST(AssetGenSoundTest, CommittedWavsMatchWhatTheGeneratorRendersNow) {
  for (const SoundAsset& s : AssetGen::SoundCatalog()) {
    SCOPED_TRACE(s.Name);
    std::string committed = ReadFile(SoundPath(s));
    std::string fresh = AssetGen::Audio::EncodeWav(s.Render());
    // Also protects the loop below, which reads committed at offsets bounded by the size of fresh.
    ASSERT_EQ(committed.size(), fresh.size()) << "rerun towerstack-assetgen --out Assets";
    EXPECT_EQ(committed.substr(0, 44), fresh.substr(0, 44));
    int worst = 0;
    for (size_t at = 44; at + 1 < fresh.size(); at += 2) {
      // Both values become signed before the subtraction, so that -1 and 1 are 2 apart and not
      // 65534.
      worst = std::max(worst, std::abs(static_cast<int16_t>(U16(committed, at)) - static_cast<int16_t>(U16(fresh, at))));
    }
    // The limit applies to the worst single sample, so one larger deviation anywhere is enough to
    // fail.
    EXPECT_LE(worst, 4) << "rerun towerstack-assetgen --out Assets";
  }
}
