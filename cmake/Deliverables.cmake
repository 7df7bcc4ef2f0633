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

# nodelete: once a host has loaded a deliverable it stays loaded, so its process-wide exchange
# table, which lives as long as the process, is not lost when a host unloads and reloads it.
set(VARNOLT_EXPORT_FLAGS -Wl,-Bsymbolic -Wl,--no-undefined -Wl,-z,nodelete)

# --- Varnolt.vst3: the Linux VST3 bundle.
set(VARNOLT_VST3_BUNDLE ${CMAKE_BINARY_DIR}/Varnolt.vst3)
file(GLOB VARNOLT_VST3_SOURCES CONFIGURE_DEPENDS formats/vst3/*.cpp)
file(GLOB VARNOLT_VST3_LAYER CONFIGURE_DEPENDS platform/vst3/*.cpp)
list(REMOVE_ITEM VARNOLT_VST3_LAYER ${CMAKE_SOURCE_DIR}/platform/vst3/Vst3Iids.cpp)
add_library(varnolt_vst3_layer STATIC ${VARNOLT_VST3_LAYER})
target_link_libraries(varnolt_vst3_layer PUBLIC vst3_interfaces varnolt_plugin_vst3)
add_library(Varnolt_vst3 MODULE ${VARNOLT_VST3_SOURCES})
target_link_libraries(Varnolt_vst3 PRIVATE varnolt_vst3_layer)
target_link_options(Varnolt_vst3 PRIVATE ${VARNOLT_EXPORT_FLAGS}
  -Wl,--version-script=${CMAKE_SOURCE_DIR}/formats/vst3/exports.map)
set_target_properties(Varnolt_vst3 PROPERTIES
  PREFIX "" OUTPUT_NAME Varnolt SUFFIX ".so"
  LIBRARY_OUTPUT_DIRECTORY ${VARNOLT_VST3_BUNDLE}/Contents/x86_64-linux
  LINK_DEPENDS ${CMAKE_SOURCE_DIR}/formats/vst3/exports.map)
foreach(t varnolt_plugin_vst3 varnolt_vst3_layer Varnolt_vst3 varnolt_dsp)
  get_target_property(type ${t} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    continue()
  endif()
  set_target_properties(${t} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
endforeach()
# `cmake --install` puts the bundle where Linux VST3 hosts look: ~/.vst3 of whoever installs.
install(CODE "file(INSTALL DESTINATION \"\$ENV{HOME}/.vst3\" TYPE DIRECTORY FILES \"${VARNOLT_VST3_BUNDLE}\" USE_SOURCE_PERMISSIONS)")

# --- The VST2 interface: fst's aeffectx.h, used where Debian installs it. The header marks
# its own open questions with #warning, so its users build with -Wno-cpp.
pkg_check_modules(FST REQUIRED IMPORTED_TARGET fst)
add_library(fst_headers INTERFACE)
target_link_libraries(fst_headers INTERFACE PkgConfig::FST)
target_compile_options(fst_headers INTERFACE -Wno-cpp)

# The VST2 and AAX wrappers belong to their own flavour of the plug-in.
file(GLOB VARNOLT_VST2_LAYER CONFIGURE_DEPENDS platform/vst2/*.cpp)
target_sources(varnolt_plugin_vst2 PRIVATE ${VARNOLT_VST2_LAYER})
target_link_libraries(varnolt_plugin_vst2 PRIVATE fst_headers)
file(GLOB VARNOLT_AAX_LAYER CONFIGURE_DEPENDS platform/aax/*.cpp)
target_sources(varnolt_plugin_aax PRIVATE ${VARNOLT_AAX_LAYER})

# One library per format with the entry points of formats/<fmt>/ and its version script.
function(varnolt_add_plugin_library target fmt)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/formats/${fmt}/*.cpp)
  add_library(${target} MODULE ${sources})
  target_link_libraries(${target} PRIVATE varnolt_plugin_${fmt})
  target_link_options(${target} PRIVATE ${VARNOLT_EXPORT_FLAGS}
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/formats/${fmt}/exports.map)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME Varnolt SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${fmt}
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/formats/${fmt}/exports.map)
  foreach(t varnolt_plugin_${fmt} ${target})
    set_target_properties(${t} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endforeach()
endfunction()

# --- Varnolt-vst2: build/vst2/Varnolt.so, installed into ~/.vst where Linux VST2 hosts look.
varnolt_add_plugin_library(Varnolt_vst2 vst2)
target_link_libraries(Varnolt_vst2 PRIVATE fst_headers)
# Executable like any shared library (and like the bundle's), so hosts that check the mode load it.
install(CODE "file(INSTALL DESTINATION \"\$ENV{HOME}/.vst\" TYPE FILE FILES \"$<TARGET_FILE:Varnolt_vst2>\" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)")

# --- Varnolt-aax: build/aax/Varnolt.so against the stand-in AAX types; no AAX host exists
# here, so it is not installed; its tests load it.
varnolt_add_plugin_library(Varnolt_aax aax)
