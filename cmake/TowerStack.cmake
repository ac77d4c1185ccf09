# Shared build settings and the helpers every folder uses.

set(TOWERSTACK_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)

if(TOWERSTACK_SANITIZE)
  set(TOWERSTACK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TOWERSTACK_SANITIZER_FLAGS})
  add_link_options(${TOWERSTACK_SANITIZER_FLAGS})
endif()

# ts_add_library(NAME DIR [DEPS ...]): a static library of every .cpp below DIR.
# Sources are globbed so that a new file needs no CMake edit.
function(ts_add_library name dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT sources)
    # A layer with headers only (or none yet) still takes part in the link chain.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${TOWERSTACK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()
