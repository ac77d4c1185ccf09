/*
 * Wraps one blocking hiredis connection and turns its replies into RedisReply values that own
 * their data. Commands are queued by Append and answered through Read, once for Command and in a
 * batch for Pipeline. A failure to queue or read marks the connection broken for good, and later
 * commands then throw at once. An error reply from the server is different: it comes back as a
 * value, and Expect turns it into an exception where the caller wants one.
 */
#include "Redis.h"

#include <hiredis/hiredis.h>

#include <sys/time.h>

namespace Leaderboard {

namespace {

// Copies the whole reply, arrays by recursion, so the hiredis original can be freed afterwards.
// Strings are copied by length and may contain zero bytes. Types not listed, such as nil, leave
// the result as constructed.
RedisReply Convert(const redisReply* r) {
  RedisReply out;
  switch (r->type) {
    case REDIS_REPLY_INTEGER:
      out.Type = RedisReply::Kind::Integer;
      out.Integer = r->integer;
      break;
    case REDIS_REPLY_STRING:
      out.Type = RedisReply::Kind::String;
      out.Str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_STATUS:
      out.Type = RedisReply::Kind::Status;
      out.Str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ERROR:
      out.Type = RedisReply::Kind::Error;
      out.Str.assign(r->str, r->len);
      break;
    case REDIS_REPLY_ARRAY:
      out.Type = RedisReply::Kind::Array;
      for (size_t i = 0; i < r->elements; ++i) out.Elements.push_back(Convert(r->element[i]));
      break;
    default:
      break;
  }
  return out;
}

// Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 µs.
timeval ToTimeval(int ms) {
  timeval tv;
  tv.tv_sec = ms / 1000;
  tv.tv_usec = (ms % 1000) * 1000;
  return tv;
}

}  // namespace

// Splits at the last colon, so an IPv6 host keeps its own: "[::1]:6379" gives host "::1" and port
// 6379. The port must be 1 to 65535, and out changes only on success.
bool Endpoint::Parse(const std::string& text, Endpoint& out) {
  size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
  std::string host = text.substr(0, colon);
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3) return false;
    host = host.substr(1, host.size() - 2);
  }
  int port = 0;
  for (char c : text.substr(colon + 1)) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + (c - '0');
    // Checked after each digit, so a long run of digits cannot overflow the int.
    if (port > 65535) return false;
  }
  if (port == 0) return false;
  out.Host = host;
  out.Port = port;
  return true;
}

// Puts the brackets back around a host with colons, so that Parse can read the result again.
std::string Endpoint::ToString() const {
  return (Host.find(':') != std::string::npos ? "[" + Host + "]" : Host) + ":" + std::to_string(Port);
}

Redis::Redis(const Endpoint& endpoint, const std::string& password, int timeoutMs) {
  timeval tv = ToTimeval(timeoutMs);
  _ctx = redisConnectWithTimeout(endpoint.Host.c_str(), endpoint.Port, tv);
  if (!_ctx || _ctx->err) {
    // The message is copied first because errstr lives inside the context that is freed next.
    std::string why = _ctx ? _ctx->errstr : "out of memory";
    if (_ctx) redisFree(_ctx);
    _ctx = nullptr;
    throw RedisError("Redis at " + endpoint.ToString() + " is unreachable: " + why);
  }
  // The timeout given to the connect call covers only connecting; this one applies to the commands
  // that follow.
  redisSetTimeout(_ctx, tv);
  if (!password.empty()) {
    RedisReply r = Command({"AUTH", password});
    if (r.IsError()) throw RedisError("Redis refused the password");
  }
}

Redis::~Redis() {
  if (_ctx) redisFree(_ctx);
}

void Redis::SetTimeoutMs(int ms) {
  if (_ctx) redisSetTimeout(_ctx, ToTimeval(ms));
}

void Redis::Append(const std::vector<std::string>& args) {
  std::vector<const char*> argv;
  std::vector<size_t> lens;
  for (const auto& a : args) {
    argv.push_back(a.data());
    lens.push_back(a.size());
  }
  // Lengths go along with the pointers, so arguments may hold any bytes. hiredis formats the
  // command into its own buffer here, so the pointers need to last only for this call.
  if (redisAppendCommandArgv(_ctx, static_cast<int>(args.size()), argv.data(), lens.data()) != REDIS_OK) {
    _broken = true;
    throw RedisError(std::string("Redis command could not be queued: ") + _ctx->errstr);
  }
}

RedisReply Redis::Read() {
  void* raw = nullptr;
  if (redisGetReply(_ctx, &raw) != REDIS_OK || !raw) {
    // After a timeout the answer could still arrive and be taken for that of the next command, so
    // the connection is not used again.
    _broken = true;
    throw RedisError(std::string("Redis connection failed: ") + (_ctx->errstr[0] ? _ctx->errstr : "no reply"));
  }
  auto* reply = static_cast<redisReply*>(raw);
  RedisReply out = Convert(reply);
  freeReplyObject(reply);
  return out;
}

RedisReply Redis::Command(const std::vector<std::string>& args) {
  if (_broken) throw RedisError("Redis connection is broken");
  Append(args);
  return Read();
}

// Queues everything before the first read, which saves a round trip per command. Redis answers in
// order, so element i belongs to commands[i]. An error reply takes its place in the list and does
// not stop the rest.
std::vector<RedisReply> Redis::Pipeline(const std::vector<std::vector<std::string>>& commands) {
  if (_broken) throw RedisError("Redis connection is broken");
  for (const auto& c : commands) Append(c);
  std::vector<RedisReply> out;
  out.reserve(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) out.push_back(Read());
  return out;
}

// Returns its own argument, so a reference to the result of a temporary reply is valid only within
// that statement; copy what must last longer.
const RedisReply& Expect(const RedisReply& reply) {
  if (reply.IsError()) throw RedisError("Redis: " + reply.Str);
  return reply;
}

}  // namespace Leaderboard
