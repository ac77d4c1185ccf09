/*
 * Gives texts consecutive ids from one process-wide registry, whose map finds the id and whose
 * vector, indexed by id, finds the text.
 */
#include "Platform/Framework/RuntimeId.h"

#include <unordered_map>
#include <vector>

namespace Framework {
namespace {
struct Registry {
  std::unordered_map<std::string, int32_t> ids;
  std::vector<std::string> texts{""};  // id 0 is never given
};
Registry& Reg() {
  static Registry r;
  return r;
}
}  // namespace

int32_t RuntimeId::ToRuntimeId(std::string_view text) {
  auto& r = Reg();
  std::string key(text);
  auto it = r.ids.find(key);
  if (it != r.ids.end()) return it->second;
  // The size before the push is the new text's index: 1 with the placeholder alone, then 2.
  int32_t id = static_cast<int32_t>(r.texts.size());
  r.ids.emplace(key, id);
  r.texts.push_back(std::move(key));
  return id;
}

const std::string& RuntimeId::ToText(int32_t id) {
  auto& r = Reg();
  if (id <= 0 || static_cast<size_t>(id) >= r.texts.size()) return r.texts[0];
  return r.texts[static_cast<size_t>(id)];
}

}  // namespace Framework
