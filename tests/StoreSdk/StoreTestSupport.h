// What the store SDK's tests share: the deployment options they start a backend with, and
// a listener that records what it heard.
#pragma once

#include "Platform/StoreSdk/Records.h"
#include "Platform/StoreSdk/SdkConfig.h"

#include <optional>
#include <string>

namespace Testing {

inline StoreSdk::CoreOptions DefaultStoreOptions() {
  StoreSdk::CoreOptions o;
  o.ClientId = StoreSdk::ConfigDefaults::ClientId;
  o.ClientToken = StoreSdk::ConfigDefaults::ClientToken;
  o.EnableLog = true;
  o.PreferredLanguage = StoreSdk::Language::SimplifiedChinese;
  return o;
}

// What a listener heard, for checking that exactly one answer came.
template <class Response>
struct Answers {
  int Successes = 0;
  int Failures = 0;
  std::optional<Response> Last;
  int Code = 0;
  std::string Message;
  StoreSdk::ResultListener<Response> Listener() {
    return {[this](const Response& r) {
              ++Successes;
              Last = r;
            },
            [this](int code, const std::string& message) {
              ++Failures;
              Code = code;
              Message = message;
            }};
  }
  int Total() const { return Successes + Failures; }
};

}  // namespace Testing
