# Shared build settings and the helpers every folder uses.

set(TOWERSTACK_WARNINGS -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)

if(TOWERSTACK_SANITIZE)
  set(TOWERSTACK_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TOWERSTACK_SANITIZER_FLAGS})
  add_link_options(${TOWERSTACK_SANITIZER_FLAGS})
endif()

# The fuzz build (the "fuzz" preset, clang 14): everything is instrumented for coverage and
# the sanitizers; only the fuzz programs link libFuzzer's main. clang 14's function
# sanitizer misfires on coroutine frames under -fsanitize=fuzzer (a coroutine resumed
# through its type-erased handle): -fno-sanitize=function is needed on the coroutine files,
# and since they sit in every layer from Async up, the fuzz build turns it off throughout.
if(TOWERSTACK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TOWERSTACK_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  set(TOWERSTACK_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${TOWERSTACK_FUZZ_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()

# ts_add_fuzz_target(NAME SOURCE [LIBS ...]): a libFuzzer program fuzz_NAME from SOURCE
# (which defines LLVMFuzzerTestOneInput), linked with LIBS. Its seed corpus is the
# committed folder tests/fuzz/corpus/NAME; scripts/fuzz runs every such program.
function(ts_add_fuzz_target name source)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  add_executable(fuzz_${name} ${source})
  target_compile_options(fuzz_${name} PRIVATE ${TOWERSTACK_WARNINGS})
  target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
endfunction()

# The heavy headers nearly every file includes, compiled once per target.
# Targets that see SDL and JSON (the engine and above) get those too.
function(ts_precompile_common_headers target)
  set(headers <algorithm> <functional> <map> <memory> <optional> <string> <string_view> <unordered_map> <vector>
      <fmt/format.h>)
  if(NOT target STREQUAL "ts_core")
    list(APPEND headers <nlohmann/json.hpp> <SDL.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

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
  ts_precompile_common_headers(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${TOWERSTACK_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# ts_copy_builtin_resources(TARGET): after TARGET is built, copies the built-in resources
# the engine finds beside the program (resources/fonts/wqy-microhei.ttc, from Debian's
# fonts-wqy-microhei). The font is never committed; without it the engine falls back to
# the system copy and logs an Error when that is missing too.
set(TOWERSTACK_CJK_FONT /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)
set(TOWERSTACK_NUMBER_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
function(ts_copy_builtin_resources target)
  # BuiltIn/ holds the committed built-in resources (launcher layouts, data read before any
  # package is open); they are copied beside the program on every build.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/BuiltIn $<TARGET_FILE_DIR:${target}>/resources
    VERBATIM)
  if(EXISTS ${TOWERSTACK_CJK_FONT})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/resources/fonts
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOWERSTACK_CJK_FONT}
              $<TARGET_FILE_DIR:${target}>/resources/fonts/wqy-microhei.ttc
      VERBATIM)
  else()
    message(WARNING "${TOWERSTACK_CJK_FONT} is missing (package fonts-wqy-microhei); text will not draw")
  endif()
  # The bold face of the HUD's and the finish screen's numbers (fonts-dejavu-core).
  if(EXISTS ${TOWERSTACK_NUMBER_FONT})
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/resources/fonts
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOWERSTACK_NUMBER_FONT}
              $<TARGET_FILE_DIR:${target}>/resources/fonts/DejaVuSans-Bold.ttf
      VERBATIM)
  endif()
endfunction()
