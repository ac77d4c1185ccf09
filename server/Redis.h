// A small synchronous Redis client on hiredis: one connection, binary-safe argument
// lists, pipelines. Not thread-safe; the service keeps one per thread. Any failure of
// the connection throws RedisError and leaves the connection unusable (reconnect).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct redisContext;

namespace Leaderboard {

class RedisError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct RedisReply {
  enum class Kind { Nil, Integer, String, Status, Error, Array };
  Kind Type = Kind::Nil;
  long long Integer = 0;
  std::string Str;
  std::vector<RedisReply> Elements;

  bool IsNil() const { return Type == Kind::Nil; }
  bool IsError() const { return Type == Kind::Error; }
};

struct Endpoint {
  std::string Host = "127.0.0.1";
  int Port = 0;
  // "HOST:PORT" (IPv6 as [::1]:PORT); false when malformed.
  static bool Parse(const std::string& text, Endpoint& out);
  std::string ToString() const;
};

class Redis {
 public:
  Redis(const Endpoint& endpoint, const std::string& password, int timeoutMs);
  ~Redis();
  Redis(const Redis&) = delete;
  Redis& operator=(const Redis&) = delete;

  // One command; a Redis error reply is returned as such, a broken connection throws.
  RedisReply Command(const std::vector<std::string>& args);
  // Several commands sent together, their replies in order.
  std::vector<RedisReply> Pipeline(const std::vector<std::vector<std::string>>& commands);
  // Blocking reads (XREADGROUP BLOCK) wait longer than the normal timeout.
  void SetTimeoutMs(int ms);
  bool Broken() const { return _broken; }

 private:
  void Append(const std::vector<std::string>& args);
  RedisReply Read();
  redisContext* _ctx = nullptr;
  bool _broken = false;
};

// Throws RedisError when the reply is an error reply.
const RedisReply& Expect(const RedisReply& reply);

}  // namespace Leaderboard
