// towerstack-assetgen: draws every texture and synthesises every sound into an assets
// folder. Output is deterministic, so regenerating leaves committed files unchanged.
#include "AssetGen/Audio/Synth.h"
#include "AssetGen/Generator.h"
#include "AssetGen/Icons/AppIcon.h"
#include "AssetGen/SoundCatalog.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
const char* kUsage =
    "usage: towerstack-assetgen [--out DIR] [--only TEXT] [--textures|--sounds] [--stats]\n"
    "  --out DIR     assets root to write into (default: Assets)\n"
    "  --only TEXT   only assets whose name contains TEXT\n"
    "  --textures    textures only; --sounds: sounds only\n"
    "  --stats       print level and band-energy figures of every sound, write nothing\n"
    "  --icons DIR   write only the desktop icons, as a hicolor theme below DIR\n"
    "                (the committed ones: packaging/icons/hicolor)\n";

// Amplitude to decibels, with 1.0 as 0 dB: 0.5 gives about -6.02. Zero has no logarithm, so it
// gets -120 and the table stays readable.
double Db(double v) { return v > 0 ? 20.0 * std::log10(v) : -120.0; }

// Peak, RMS and the share of energy in four bands, for checking the mix by numbers.
void PrintStats() {
  using namespace AssetGen;
  std::printf("%-18s %7s %8s %8s %6s %6s %6s %6s %9s\n", "sound", "secs", "peak dB", "rms dB", "<250", "<2k", "<6k", ">6k",
              "seam");
  for (const SoundAsset& s : SoundCatalog()) {
    Audio::Buffer b = s.Render();
    double sum = 0;
    for (float v : b.Samples) sum += static_cast<double>(v) * v;
    // Upper edges of the first three bands; the fourth band is whatever lies above the last edge.
    const float edges[] = {250, 2000, 6000};
    double bandEnergy[4] = {0, 0, 0, 0};
    // Split with cascaded low-passes: each band is what one cut-off passes minus the last.
    std::vector<float> previous(b.Samples.size(), 0.0f);
    for (int k = 0; k < 3; ++k) {
      // Filters are made anew for each cut-off, so no state from the previous round leaks into
      // this one.
      Audio::Biquad a, c;
      // The cut-off is held below half the sample rate. At 22050 Hz the cap is 9922.5, so all
      // three edges stay as listed; the 6000 edge would only move at rates under about 13333 Hz.
      a.Lowpass(std::min(edges[k], 0.45f * b.SampleRate), 0.707f, b.SampleRate);
      c.Lowpass(std::min(edges[k], 0.45f * b.SampleRate), 0.707f, b.SampleRate);
      std::vector<float> low(b.Samples.size());
      for (size_t i = 0; i < low.size(); ++i) low[i] = c.Process(a.Process(b.Samples[i]));
      for (size_t i = 0; i < low.size(); ++i) {
        // `previous` starts as zeros, so the first band is simply the first low-pass output.
        double d = low[i] - previous[i];
        bandEnergy[k] += d * d;
      }
      previous = low;
    }
    for (size_t i = 0; i < previous.size(); ++i) {
      // What the highest cut-off did not let through counts as the top band.
      double d = b.Samples[i] - previous[i];
      bandEnergy[3] += d * d;
    }
    // Shares are taken of the sum of the bands, not of the signal's own energy. The filters shift
    // phase, so the two sums can differ, and this way the four shares add up to 100 before
    // rounding.
    double total = bandEnergy[0] + bandEnergy[1] + bandEnergy[2] + bandEnergy[3];
    // The jump from the last sample back to the first, which is what a looping sound would make
    // audible at each repeat.
    float seam = std::fabs(b.Samples.back() - b.Samples.front());
    std::printf("%-18s %7.3f %8.2f %8.2f %5.0f%% %5.0f%% %5.0f%% %5.0f%% %9.5f\n", s.Name.c_str(), b.Seconds(),
                Db(Audio::Peak(b.Samples)), Db(std::sqrt(sum / static_cast<double>(b.Samples.size()))),
                100 * bandEnergy[0] / total, 100 * bandEnergy[1] / total, 100 * bandEnergy[2] / total,
                100 * bandEnergy[3] / total, seam);
  }
}
}  // namespace

// Exit codes: 0 for success, 1 when writing fails, 2 for a command line that is not understood.
int main(int argc, char** argv) {
  AssetGen::GenerateOptions options;
  bool stats = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // The check on `argc` keeps `++i` inside the array. An option given last, without its value,
    // falls through to the final branch and is reported as unexpected.
    if ((arg == "--out" || arg == "--only") && i + 1 < argc) {
      (arg == "--out" ? options.OutDir : options.Filter) = argv[++i];
    } else if (arg == "--textures") {
      options.Sounds = false;
    } else if (arg == "--sounds") {
      options.Textures = false;
    } else if (arg == "--icons" && i + 1 < argc) {
      // Icons are written at once and the program ends, so arguments after the folder are not
      // read.
      std::string error;
      if (!AssetGen::WriteAppIcons(argv[++i], &error)) {
        std::fprintf(stderr, "towerstack-assetgen: %s\n", error.c_str());
        return 1;
      }
      return 0;
    } else if (arg == "--stats") {
      // Only noted here, so that the remaining arguments are still checked before anything is
      // printed.
      stats = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fprintf(stderr, "towerstack-assetgen: unexpected argument '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (stats) {
    PrintStats();
    return 0;
  }
  uintmax_t total = 0;
  int files = 0;
  // The totals are captured by reference, which works because Generate calls this only while it
  // runs and both counters outlive it. It must be set before that call.
  options.OnWritten = [&](const std::string& path, uintmax_t bytes) {
    std::printf("%8.1f KB  %s\n", static_cast<double>(bytes) / 1024.0, path.c_str());
    total += bytes;
    ++files;
  };
  std::string error;
  if (!AssetGen::Generate(options, &error)) {
    std::fprintf(stderr, "towerstack-assetgen: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d files, %.2f MB in %s\n", files, static_cast<double>(total) / (1024.0 * 1024.0), options.OutDir.c_str());
  return 0;
}
