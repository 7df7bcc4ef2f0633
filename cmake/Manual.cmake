# --- The user manual: docs/manual/manual.md with the editor's pictures from docs/ and the facts
# tools/manualfacts prints from the code (parameter table, version, latency), turned into
# "Varnolt manual.pdf" at build time (python3-markdown, weasyprint) and installed by
# `cmake --install` into the plug-in's data folder, where the plug-in menu's "Open manual ..."
# opens it: $XDG_DATA_HOME/Varnolt, else ~/.local/share/Varnolt, of whoever installs.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import markdown, weasyprint"
                RESULT_VARIABLE VARNOLT_MANUAL_TOOLS OUTPUT_QUIET ERROR_QUIET)
if(NOT VARNOLT_MANUAL_TOOLS EQUAL 0)
  message(FATAL_ERROR "The manual needs python3-markdown and weasyprint (scripts/install-deps.sh build)")
endif()

set(VARNOLT_MANUAL_PDF "${CMAKE_BINARY_DIR}/Varnolt manual.pdf")
set(VARNOLT_MANUAL_MARKDOWN "${CMAKE_BINARY_DIR}/Varnolt manual.md")
file(GLOB VARNOLT_MANUAL_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.png)
add_custom_command(
  OUTPUT ${VARNOLT_MANUAL_PDF} ${VARNOLT_MANUAL_MARKDOWN}
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/docs/manual/make_manual.py ${CMAKE_SOURCE_DIR}/docs/manual/manual.md
          ${CMAKE_SOURCE_DIR}/docs/manual/manual.css $<TARGET_FILE:varnolt-manual-facts>
          ${VARNOLT_MANUAL_PDF} ${VARNOLT_MANUAL_MARKDOWN}
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/manual/manual.md ${CMAKE_SOURCE_DIR}/docs/manual/manual.css
          ${CMAKE_SOURCE_DIR}/docs/manual/make_manual.py ${VARNOLT_MANUAL_PICTURES} varnolt-manual-facts
  COMMENT "Writing the user manual (PDF)"
  VERBATIM)
add_custom_target(varnolt_manual ALL DEPENDS ${VARNOLT_MANUAL_PDF})

# The same folder rule as the plug-in's data folder (an XDG_DATA_HOME that is not absolute is ignored).
install(CODE "
  set(_data \"\$ENV{XDG_DATA_HOME}\")
  if(NOT _data MATCHES \"^/\")
    set(_data \"\$ENV{HOME}/.local/share\")
  endif()
  file(INSTALL DESTINATION \"\${_data}/Varnolt\" TYPE FILE FILES \"${VARNOLT_MANUAL_PDF}\")")
