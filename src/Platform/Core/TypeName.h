// Full names of types as the game names them: namespaces joined with '.', so that
// GameLogic::UIModule is "GameLogic.UIModule".
#pragma once

#include <string>
#include <string_view>
#include <typeinfo>

namespace Core {

std::string FullTypeName(const std::type_info& type);
// The last segment of a full name: "GameLogic.UIModule" → "UIModule".
std::string_view ShortTypeName(std::string_view fullName);

template <class T>
const std::string& FullTypeName() {
  static const std::string name = FullTypeName(typeid(T));
  return name;
}

template <class T>
std::string ShortTypeName() {
  return std::string(ShortTypeName(FullTypeName<T>()));
}

}  // namespace Core
