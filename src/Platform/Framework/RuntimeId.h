// The string-to-id registry: each distinct text gets a distinct 32-bit id the first
// time it is asked for, and the same id afterwards. Ids are stable within one run and
// never stored.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Framework {

class RuntimeId {
 public:
  static int32_t ToRuntimeId(std::string_view text);
  // The text an id was given for, or "" for an unknown id.
  static const std::string& ToText(int32_t id);
};

}  // namespace Framework
