/*
 * Builds a WAV file in memory, header first and then the samples, and writes it to disk on
 * request.
 */
#include "Support/AudioFiles.h"

#include <cmath>
#include <cstdint>
#include <fstream>

namespace Testing {
namespace {
// Lowest byte first, as WAV needs: 0x12345678 goes out as 78 56 34 12.
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xff));
  out.push_back(static_cast<char>(v >> 8));
}
}  // namespace

std::string MakeWav(float seconds, int sampleRate) {
  // Half a second at 22050 Hz gives 11025 samples and 22050 data bytes.
  uint32_t samples = static_cast<uint32_t>(seconds * sampleRate);
  uint32_t dataBytes = samples * 2;
  std::string out = "RIFF";
  // The 44-byte header less the 8 bytes up to here.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, static_cast<uint32_t>(sampleRate));
  Put32(out, static_cast<uint32_t>(sampleRate) * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (uint32_t i = 0; i < samples; ++i)
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * 3.14159265 * 440 * i / sampleRate))));
  return out;
}

void WriteWav(const std::string& path, float seconds) { std::ofstream(path, std::ios::binary) << MakeWav(seconds); }

}  // namespace Testing
