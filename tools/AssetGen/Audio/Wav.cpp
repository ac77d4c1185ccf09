/*
 * EncodeWav builds the complete file in memory and WriteWav sends it to disk in one write. Put16
 * and Put32 emit the low byte first, as RIFF requires, whatever the host's byte order.
 */
#include "AssetGen/Audio/Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace AssetGen::Audio {

namespace {
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::string EncodeWav(const Buffer& buffer) {
  const uint32_t dataBytes = static_cast<uint32_t>(buffer.Samples.size() * 2);
  const uint16_t channels = static_cast<uint16_t>(buffer.Channels);
  const uint32_t rate = static_cast<uint32_t>(buffer.SampleRate);
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // This size counts everything after itself: 4 bytes for "WAVE", 24 for the "fmt " chunk, 8 for
  // the "data" header, then the samples.
  Put32(out, 36 + dataBytes);
  out += "WAVE";
  out += "fmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<uint16_t>(channels * 2));
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float s : buffer.Samples) {
    // Clamping first makes 1.2 saturate at 32767 instead of wrapping to a negative value.
    long q = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(q)));
  }
  return out;
}

bool WriteWav(const std::string& path, const Buffer& buffer, std::string* error) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    if (error) *error = "cannot open " + path + " for writing";
    return false;
  }
  std::string bytes = EncodeWav(buffer);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Catches a failed write after a successful open; `error` may be null.
  if (!file) {
    if (error) *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace AssetGen::Audio
