/*
 * Demangles a type's name, falling back to the raw name on failure, and turns each "::" into a
 * dot.
 */
#include "Platform/Core/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace Core {

std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : type.name();
  // The demangler allocates with malloc; freeing null after a failure does nothing.
  std::free(raw);
  std::string out;
  out.reserve(name.size());
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out.push_back('.');
      ++i;
    } else {
      out.push_back(name[i]);
    }
  }
  return out;
}

std::string_view ShortTypeName(std::string_view fullName) {
  // Ignore dots inside template arguments.
  size_t end = fullName.find('<');
  // For "A.B<C.D>" the head is "A.B", so the result is "B<C.D>".
  std::string_view head = fullName.substr(0, end);
  size_t dot = head.rfind('.');
  return dot == std::string_view::npos ? fullName : fullName.substr(dot + 1);
}

}  // namespace Core
