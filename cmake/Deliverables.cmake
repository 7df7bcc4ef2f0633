# The plug-in files hosts load. Each exports its entry points and nothing else.

# --- Steinberg's VST3 interface headers, used where Debian installs them.
find_path(VST3_PLUGINTERFACES_ROOT pluginterfaces/base/funknown.h
  PATHS /usr/share/juce/modules/juce_audio_processors/format_types/VST3_SDK
  NO_DEFAULT_PATH REQUIRED)

# Interface ids and FUnknown helpers, shared by the VST3 plug-in and the host tool.
add_library(vst3_interfaces STATIC
  ${VST3_PLUGINTERFACES_ROOT}/pluginterfaces/base/funknown.cpp
  ${VST3_PLUGINTERFACES_ROOT}/pluginterfaces/base/coreiids.cpp
  ${CMAKE_SOURCE_DIR}/platform/vst3/Vst3Iids.cpp)
target_include_directories(vst3_interfaces SYSTEM PUBLIC ${VST3_PLUGINTERFACES_ROOT})
target_include_directories(vst3_interfaces PUBLIC ${CMAKE_SOURCE_DIR})
set_target_properties(vst3_interfaces PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_compile_options(vst3_interfaces PRIVATE -w)  # the installed sources are not ours to clean

# --- The VST2 interface: fst's aeffectx.h, used where Debian installs it. The header marks
# its own open questions with #warning, so its users build with -Wno-cpp.
pkg_check_modules(FST REQUIRED IMPORTED_TARGET fst)
add_library(fst_headers INTERFACE)
target_link_libraries(fst_headers INTERFACE PkgConfig::FST)
target_compile_options(fst_headers INTERFACE -Wno-cpp)

# nodelete: once a host has loaded a deliverable it stays loaded, so its process-wide exchange
# table, which lives as long as the process, is not lost when a host unloads and reloads it.
set(VARNOLT_EXPORT_FLAGS -Wl,-Bsymbolic -Wl,--no-undefined -Wl,-z,nodelete)
# Clang links the sanitizer runtimes into executables only: a sanitized module takes them
# from the process that loads it.
if(VARNOLT_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  list(REMOVE_ITEM VARNOLT_EXPORT_FLAGS -Wl,--no-undefined)
endif()

set_target_properties(varnolt_plugin varnolt_engine PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
if(TARGET varnolt_dsp AND NOT VARNOLT_DSP_SOURCES STREQUAL "")
  set_target_properties(varnolt_dsp PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endif()

# varnolt_add_deliverable(<fmt> OUTPUT_DIR <dir> [SOURCES <extra>...] [LINK <libs>...])
# One deliverable: varnolt_plugin_<fmt>, the flavour (core/Flavour.cpp, the format's wrapper in
# platform/<fmt>/ and the extra sources) over the shared varnolt_plugin, and Varnolt_<fmt>,
# the module with the entry points of formats/<fmt>/ and its version script, written to
# OUTPUT_DIR/Varnolt.so.
function(varnolt_add_deliverable fmt)
  cmake_parse_arguments(D "" "OUTPUT_DIR" "SOURCES;LINK" ${ARGN})
  string(TOUPPER ${fmt} FMT)
  set(flavour varnolt_plugin_${fmt})
  file(GLOB wrapper CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/${fmt}/*.cpp)
  list(REMOVE_ITEM wrapper ${CMAKE_SOURCE_DIR}/platform/vst3/Vst3Iids.cpp)  # in vst3_interfaces
  add_library(${flavour} STATIC ${CMAKE_SOURCE_DIR}/core/Flavour.cpp ${wrapper} ${D_SOURCES})
  target_compile_definitions(${flavour} PRIVATE VARNOLT_FORMAT_${FMT}=1)
  target_link_libraries(${flavour} PUBLIC varnolt_plugin ${D_LINK})

  file(GLOB entries CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/formats/${fmt}/*.cpp)
  set(module Varnolt_${fmt})
  add_library(${module} MODULE ${entries})
  target_link_libraries(${module} PRIVATE ${flavour})
  target_link_options(${module} PRIVATE ${VARNOLT_EXPORT_FLAGS}
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/formats/${fmt}/exports.map)
  set_target_properties(${module} PROPERTIES
    PREFIX "" OUTPUT_NAME Varnolt SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${D_OUTPUT_DIR}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/formats/${fmt}/exports.map)
  foreach(t ${flavour} ${module})
    set_target_properties(${t} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
endfunction()

# --- Varnolt.vst3: the Linux VST3 bundle, installed by `cmake --install` into ~/.vst3 of
# whoever installs, where Linux VST3 hosts look.
set(VARNOLT_VST3_BUNDLE ${CMAKE_BINARY_DIR}/Varnolt.vst3)
varnolt_add_deliverable(vst3 OUTPUT_DIR ${VARNOLT_VST3_BUNDLE}/Contents/x86_64-linux LINK vst3_interfaces)
install(CODE "file(INSTALL DESTINATION \"\$ENV{HOME}/.vst3\" TYPE DIRECTORY FILES \"${VARNOLT_VST3_BUNDLE}\" USE_SOURCE_PERMISSIONS)")

# --- Varnolt-vst2: build/vst2/Varnolt.so, installed into ~/.vst where Linux VST2 hosts look.
varnolt_add_deliverable(vst2 OUTPUT_DIR ${CMAKE_BINARY_DIR}/vst2 LINK fst_headers)
# Executable like any shared library (and like the bundle's), so hosts that check the mode load it.
install(CODE "file(INSTALL DESTINATION \"\$ENV{HOME}/.vst\" TYPE FILE FILES \"$<TARGET_FILE:Varnolt_vst2>\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)")

# --- Varnolt-aax: build/aax/Varnolt.so against the stand-in AAX types; no AAX host exists
# here, so it is not installed; its tests load it.
varnolt_add_deliverable(aax OUTPUT_DIR ${CMAKE_BINARY_DIR}/aax SOURCES ${CMAKE_SOURCE_DIR}/core/AAXDescription.cpp)
