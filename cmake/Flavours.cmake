# One flavour of the plug-in per plug-in format. Everything that differs between the
# formats comes from platform/FormatTraits.h, selected by one definition.
set(VARNOLT_FORMATS vst3 vst2 aax)
find_package(Threads REQUIRED)

# The VST2 interface: fst's aeffectx.h, used from where Debian installs it. The header
# marks its own open questions with #warning, so its users build with -Wno-cpp.
pkg_check_modules(FST REQUIRED IMPORTED_TARGET fst)
add_library(varnolt_vst2_api INTERFACE)
target_link_libraries(varnolt_vst2_api INTERFACE PkgConfig::FST)
target_compile_options(varnolt_vst2_api INTERFACE -Wno-cpp)

function(varnolt_add_flavour fmt)
  string(TOUPPER ${fmt} FMT)
  set(lib varnolt_plugin_${fmt})
  # platform/<fmt>/ holds the format wrapper; only its own flavour compiles it.
  file(GLOB fmt_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/${fmt}/*.cpp)
  add_library(${lib} STATIC ${VARNOLT_PLUGIN_SOURCES} ${fmt_sources})
  target_compile_definitions(${lib} PUBLIC VARNOLT_FORMAT_${FMT}=1)
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC varnolt_dsp PkgConfig::TINYXML Threads::Threads)
  # Deliverables export their entry points only.
  set_target_properties(${lib} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  if(fmt STREQUAL "vst2")
    target_link_libraries(${lib} PRIVATE varnolt_vst2_api)
  endif()
endfunction()
