# The layer rule, checked on the include lines of every source under SOURCE_DIR (the
# project's src/ by default): a file may include its own layer and layers below it, never
# one above or beside it. Run by ctest (LayerIncludes):
#   cmake -DSOURCE_DIR=<src> -P cmake/CheckLayers.cmake
#
# Layers, lowest first (DESIGN.md); a comma joins layers of one level, which may not
# include each other:
#   Core < Engine < Async, UI < Framework < Packages, StoreSdk < game level < App
# The game level is Effects < Launcher < Procedure < GameLogic, so that Procedure,
# Launcher and Effects never include GameLogic (the boot finds the game by name).
# Inside GameLogic the folders have their own order:
#   Core < Events, UI, Platform < App < Gameplay < Screens
# (the entry and the build run reach the screens through the UI module by window type
# name or through the event interfaces); a GameLogic folder not listed here is free
# inside GameLogic. A folder of src/ not listed at all fails the check: place it first.

if(NOT SOURCE_DIR)
  set(SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}/../src")
endif()
get_filename_component(SOURCE_DIR "${SOURCE_DIR}" ABSOLUTE)

# Rank of a layer: a higher rank may include a lower one; equal ranks are one level.
set(rank_Core 10)
set(rank_Engine 20)
set(rank_Async 30)
set(rank_UI 30)
set(rank_Framework 40)
set(rank_Packages 50)
set(rank_StoreSdk 50)
set(rank_Effects 61)
set(rank_Launcher 62)
set(rank_Procedure 63)
set(rank_GameLogic 64)
set(rank_App 70)
set(game_rank_Core 10)
set(game_rank_Events 20)
set(game_rank_UI 20)
set(game_rank_Platform 20)
set(game_rank_App 30)
set(game_rank_Gameplay 40)
set(game_rank_Screens 50)

# LAYER / SUB of a path relative to src/ ("Platform/UI/Canvas.h" -> UI, "";
# "GameLogic/Screens/X.h" -> GameLogic, Screens). LAYER is empty outside any folder.
function(layer_of path out_layer out_sub)
  set(layer "")
  set(sub "")
  if(path MATCHES "^Platform/([^/]+)/")
    set(layer "${CMAKE_MATCH_1}")
  elseif(path MATCHES "^([^/]+)/(([^/]+)/)?")
    set(layer "${CMAKE_MATCH_1}")
    if(layer STREQUAL "GameLogic" AND CMAKE_MATCH_3)
      set(sub "${CMAKE_MATCH_3}")
    endif()
  endif()
  set(${out_layer} "${layer}" PARENT_SCOPE)
  set(${out_sub} "${sub}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*.h" "${SOURCE_DIR}/*.hpp" "${SOURCE_DIR}/*.inl"
     "${SOURCE_DIR}/*.cpp")
list(SORT sources)
set(failures 0)
foreach(file IN LISTS sources)
  layer_of("${file}" from from_sub)
  if(from STREQUAL "")
    continue()
  endif()
  if(NOT DEFINED rank_${from})
    message("${file}: folder ${from} has no place in the layer order (cmake/CheckLayers.cmake)")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(NOT target MATCHES "/")
      continue()  # beside the file
    endif()
    layer_of("${target}" to to_sub)
    if(to STREQUAL "" OR NOT EXISTS "${SOURCE_DIR}/${target}")
      continue()  # not a project header (a library's own)
    endif()
    set(bad "")
    if(NOT DEFINED rank_${to})
      set(bad "a folder outside the layer order")
    elseif(NOT from STREQUAL to)
      if(rank_${to} GREATER rank_${from})
        set(bad "a layer above it")
      elseif(rank_${to} EQUAL rank_${from})
        set(bad "a layer beside it")
      endif()
    elseif(from STREQUAL "GameLogic" AND NOT from_sub STREQUAL to_sub AND DEFINED game_rank_${from_sub}
           AND DEFINED game_rank_${to_sub})
      if(game_rank_${to_sub} GREATER game_rank_${from_sub})
        set(bad "a GameLogic folder above it")
      elseif(game_rank_${to_sub} EQUAL game_rank_${from_sub})
        set(bad "a GameLogic folder beside it")
      endif()
    endif()
    if(bad)
      message("${file}: includes \"${target}\", ${bad}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the layer order")
endif()
list(LENGTH sources count)
message(STATUS "Layer order holds in ${count} files")
