# One flavour of the plug-in per plug-in format. Everything that differs between the
# formats comes from platform/FormatTraits.h, selected by one definition.
set(VARNOLT_FORMATS vst3 vst2 aax)

function(varnolt_add_flavour fmt)
  string(TOUPPER ${fmt} FMT)
  set(lib varnolt_plugin_${fmt})
  add_library(${lib} STATIC ${VARNOLT_PLUGIN_SOURCES})
  target_compile_definitions(${lib} PUBLIC VARNOLT_FORMAT_${FMT}=1)
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${lib} PUBLIC varnolt_dsp varnolt_graphics varnolt_resources varnolt_param PkgConfig::TINYXML Threads::Threads)
endfunction()

find_package(Threads REQUIRED)
