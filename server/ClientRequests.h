// What a client of the service sends and reads back, for the programs that speak to it
// without the game (the load test, the tests): the guest sign-up and a score submission.
// The transport is the caller's (the load test uses cpp-httplib, the tests libcurl).
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <random>
#include <string>

namespace Leaderboard {

inline constexpr const char* kGuestPath = "/v1/guest";

inline std::string ScoresPath(const std::string& board) { return "/v1/boards/" + board + "/scores"; }

struct GuestSession {
  std::string UnionId, Name, Token;
};

// A device secret as the game makes one: 64 hex digits.
template <class Rng>
std::string MakeDeviceSecret(Rng& rng) {
  std::string secret(64, '0');
  for (char& c : secret) c = "0123456789abcdef"[rng() & 15];
  return secret;
}

inline std::string GuestSignUpBody(const std::string& deviceSecret, const std::string& name) {
  return nlohmann::json{{"deviceSecret", deviceSecret}, {"name", name}}.dump();
}

// The session of a 200 answer; none for any other answer or a malformed body.
inline std::optional<GuestSession> ReadGuestAnswer(int status, const std::string& body) {
  if (status != 200) return std::nullopt;
  auto j = nlohmann::json::parse(body, nullptr, false);
  if (!j.is_object() || !j.contains("token") || !j["token"].is_string()) return std::nullopt;
  return GuestSession{j.value("unionId", ""), j.value("name", ""), j["token"].get<std::string>()};
}

inline std::string Base64(const std::string& in) {
  static const char* t = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (size_t i = 0; i < in.size(); i += 3) {
    uint32_t n = static_cast<uint32_t>(static_cast<uint8_t>(in[i])) << 16;
    if (i + 1 < in.size()) n |= static_cast<uint32_t>(static_cast<uint8_t>(in[i + 1])) << 8;
    if (i + 2 < in.size()) n |= static_cast<uint8_t>(in[i + 2]);
    out += t[(n >> 18) & 63];
    out += t[(n >> 12) & 63];
    out += i + 1 < in.size() ? t[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? t[n & 63] : '=';
  }
  return out;
}

// A submission's body: the score and its run's replay (the encoded file's bytes).
inline std::string ScoreBody(int64_t score, const std::string& replay) {
  return nlohmann::json{{"score", score}, {"replay", Base64(replay)}}.dump();
}

}  // namespace Leaderboard
