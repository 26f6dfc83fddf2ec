# Library targets of this project and the rules on what each one may include.
#
# Every library exposes only its own public headers: they are staged as symbolic
# links in a per-target tree under build/include/<target>/ (paths rooted at the
# repository, such as engine/core/Object.h), and that tree is the target's PUBLIC
# include folder. A source can therefore include only its own target's headers
# and those of the targets it links. Headers in an internal/ folder of an engine
# layer are staged in build/include/engine_internal/, which engine targets (and
# the engine's tests) alone see.
#
# The layer check (cmake/CheckLayers.cmake, target flarnow_layer_check, run by
# every build) reads every quoted include line of every library folder and fails
# the build when one names a header of a target the includer does not link
# (directly or through its dependencies), or an internal/ header from outside the
# engine. The layer table it checks against is written at configure time from
# the DEPS of the flarnow_library calls: the link graph is the layer order.

set(FLARNOW_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(FLARNOW_ENGINE_INTERNAL_INCLUDE ${FLARNOW_INCLUDE_ROOT}/engine_internal)
set(FLARNOW_LAYER_TABLE ${CMAKE_BINARY_DIR}/flarnow_layers.txt)
file(REMOVE_RECURSE ${FLARNOW_INCLUDE_ROOT})
file(MAKE_DIRECTORY ${FLARNOW_ENGINE_INTERNAL_INCLUDE})
file(WRITE ${FLARNOW_LAYER_TABLE} "")

# flarnow_library(name SOURCES ... DEPS ... [PRIVATE_DEPS ...] [FOLDER dir] [FLAT])
#   FOLDER: the folder whose headers the target owns (default: the current folder).
#   FLAT:   only the folder's own files, not its subfolders (which are other targets).
#   DEPS:   targets and libraries the public headers need (PUBLIC);
#   PRIVATE_DEPS: what only the sources need (third-party libraries a target wraps).
function(flarnow_library name)
  cmake_parse_arguments(ARG "FLAT" "FOLDER" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_FOLDER)
    file(RELATIVE_PATH ARG_FOLDER ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(recurse ON)
  if(ARG_FLAT)
    set(recurse OFF)
  endif()
  set(is_engine OFF)
  if(ARG_FOLDER STREQUAL "engine" OR ARG_FOLDER MATCHES "^engine/")
    set(is_engine ON)
  endif()

  add_library(${name} STATIC ${ARG_SOURCES})
  set(tree ${FLARNOW_INCLUDE_ROOT}/${name})
  # The header links are made once every target is known (flarnow_layer_check_target),
  # so that a folder's headers leave out subfolders that are targets of their own.
  set_property(GLOBAL APPEND PROPERTY FLARNOW_TARGETS ${name})
  set_property(GLOBAL PROPERTY FLARNOW_FOLDER_${name} ${ARG_FOLDER})
  set_property(GLOBAL PROPERTY FLARNOW_RECURSE_${name} ${recurse})
  set_property(GLOBAL PROPERTY FLARNOW_ENGINE_${name} ${is_engine})
  target_include_directories(${name} PUBLIC ${tree})
  if(is_engine)
    target_include_directories(${name} PRIVATE ${FLARNOW_ENGINE_INTERNAL_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  flarnow_warnings(${name})
  add_dependencies(${name} flarnow_layer_check)

  # Layer table: the target, its folder, whether subfolders count, and the targets it may include.
  set(allowed ${name})
  foreach(dep ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    get_property(known GLOBAL PROPERTY FLARNOW_REACH_${dep} SET)
    if(known)
      get_property(reach GLOBAL PROPERTY FLARNOW_REACH_${dep})
      list(APPEND allowed ${reach})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY FLARNOW_REACH_${name} ${allowed})
  string(REPLACE ";" "," allowed_text "${allowed}")
  file(APPEND ${FLARNOW_LAYER_TABLE} "${name} ${ARG_FOLDER} ${recurse} ${allowed_text}\n")

endfunction()

# Called once at the end of the top-level CMakeLists: the build step that runs the layer check.
function(flarnow_layer_check_target)
  # Stage each target's headers: its folder's, without the folders of other targets.
  get_property(targets GLOBAL PROPERTY FLARNOW_TARGETS)
  set(files "")
  foreach(name ${targets})
    get_property(folder GLOBAL PROPERTY FLARNOW_FOLDER_${name})
    get_property(recurse GLOBAL PROPERTY FLARNOW_RECURSE_${name})
    get_property(is_engine GLOBAL PROPERTY FLARNOW_ENGINE_${name})
    set(nested "")
    foreach(other ${targets})
      get_property(other_folder GLOBAL PROPERTY FLARNOW_FOLDER_${other})
      string(FIND "${other_folder}" "${folder}/" at)
      if(at EQUAL 0)
        list(APPEND nested "${other_folder}/")
      endif()
    endforeach()
    set(tree ${FLARNOW_INCLUDE_ROOT}/${name})
    file(MAKE_DIRECTORY ${tree})
    if(recurse)
      file(GLOB_RECURSE owned CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.hpp ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    else()
      file(GLOB owned CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}
        ${PROJECT_SOURCE_DIR}/${folder}/*.h ${PROJECT_SOURCE_DIR}/${folder}/*.hpp ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    endif()
    foreach(file ${owned})
      set(mine ON)
      foreach(prefix ${nested})
        string(FIND "${file}" "${prefix}" at)
        if(at EQUAL 0)
          set(mine OFF)
        endif()
      endforeach()
      if(NOT mine)
        continue()
      endif()
      list(APPEND files ${PROJECT_SOURCE_DIR}/${file})
      if(NOT file MATCHES "\\.(h|hpp)$")
        continue()
      endif()
      if(file MATCHES "/internal/")
        if(NOT is_engine)
          message(FATAL_ERROR "${file}: internal/ header folders are for engine layers only")
        endif()
        set(link ${FLARNOW_ENGINE_INTERNAL_INCLUDE}/${file})
      else()
        set(link ${tree}/${file})
      endif()
      get_filename_component(dir ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${file} ${link} SYMBOLIC)
    endforeach()
  endforeach()

  set(stamp ${CMAKE_BINARY_DIR}/flarnow_layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DTABLE=${FLARNOW_LAYER_TABLE} -DROOT=${PROJECT_SOURCE_DIR} -DSTAMP=${stamp}
            -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    DEPENDS ${files} ${FLARNOW_LAYER_TABLE} ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
    COMMENT "Checking include lines against the layer table"
    VERBATIM)
  add_custom_target(flarnow_layer_check DEPENDS ${stamp})
endfunction()
