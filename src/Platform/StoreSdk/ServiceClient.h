// JSON requests to the leaderboard service over the engine's web transfers: each answer
// arrives in the main loop's Input phase at a later frame than the request, also when it
// fails before reaching the network. Time-outs are curl's (connect and whole request).
// No redirects are followed; only http and https are spoken.
#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace StoreSdk {

struct ServiceAnswer {
  int Status = 0;  // HTTP status; 0 when the service was not reached
  nlohmann::json Body;  // the answer's JSON (null when it had none)
  std::string Error;    // why it was not reached
  bool Reached() const { return Status > 0; }
  // A message for the player's log: the service's own, else the transport's.
  std::string Message() const;
};

// The service's base URL, checked: https://..., or http:// only on loopback. Throws
// SdkError(InvalidArgument) otherwise.
std::string CheckServiceUrl(const std::string& url);

class ServiceClient {
 public:
  ServiceClient(std::string baseUrl, int timeoutMs);
  ~ServiceClient();

  using Handler = std::function<void(const ServiceAnswer&)>;
  // `body` null: GET; else POST with the JSON body. `token` non-empty: Bearer auth.
  void Send(const std::string& path, const std::optional<nlohmann::json>& body, const std::string& token,
            Handler handler);
  // Requests still running lose their handlers (no answer follows).
  void DropAll();
  size_t Running() const;

  struct Shared;  // what transfers still running need of their client

 private:
  std::shared_ptr<Shared> _shared;
  std::string _base;
  int _timeoutMs;
};

}  // namespace StoreSdk
