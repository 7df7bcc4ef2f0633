# Varnolt-vst2 and Varnolt-aax: one shared library each, exporting its entry points only
# (hidden visibility, a version script, and -Bsymbolic so that its own symbols never bind
# to another plug-in library loaded in the same host).

function(varnolt_add_deliverable target fmt)
  add_library(${target} MODULE ${ARGN})
  target_link_libraries(${target} PRIVATE varnolt_plugin_${fmt})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME Varnolt PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${fmt}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${CMAKE_SOURCE_DIR}/formats/${fmt}/exports.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${CMAKE_SOURCE_DIR}/formats/${fmt}/exports.map
    -Wl,-Bsymbolic -Wl,--no-undefined)
endfunction()

# build/vst2/Varnolt.so, installed into ~/.vst where Linux VST2 hosts look.
varnolt_add_deliverable(varnolt_vst2 vst2 ${CMAKE_SOURCE_DIR}/formats/vst2/VstEntry.cpp)
target_link_libraries(varnolt_vst2 PRIVATE varnolt_vst2_api)
install(TARGETS varnolt_vst2 LIBRARY DESTINATION $ENV{HOME}/.vst)

# build/aax/Varnolt.so: no AAX host exists here; the tests load it.
varnolt_add_deliverable(varnolt_aax aax ${CMAKE_SOURCE_DIR}/formats/aax/ACFExports.cpp)
