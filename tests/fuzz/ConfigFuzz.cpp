// towerstack.json: the store settings a player or a deployment writes.
#include "FuzzSupport.h"
#include "Platform/StoreSdk/SdkConfig.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core::Log::SetLevel(Core::LogLevel::Fatal);
  StoreSdk::SdkConfig config;
  try {
    config.MergeText(std::string(reinterpret_cast<const char*>(data), size), "towerstack.json");
  } catch (const std::runtime_error&) {
    // The documented answer to a number out of range.
  }
  if (config.Region < 0 || config.Region > 1 || config.LoginDelayMs < 0 || config.LoginDelayMs > 10000) __builtin_trap();
  return 0;
}
