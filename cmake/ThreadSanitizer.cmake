# Tests that run the plug-in's own sources once more under ThreadSanitizer, inside the normal
# build. ThreadSanitizer cannot share a program with AddressSanitizer, so the sanitizer build
# leaves these tests out.

# varnolt_sources_of(<out var> <target>...): the targets' sources as absolute paths, to be
# compiled again with the race detector.
function(varnolt_sources_of out)
  set(all)
  foreach(lib IN LISTS ARGN)
    get_target_property(src ${lib} SOURCES)
    get_target_property(dir ${lib} SOURCE_DIR)
    foreach(s IN LISTS src)
      if(NOT IS_ABSOLUTE ${s})
        set(s ${dir}/${s})
      endif()
      list(APPEND all ${s})
    endforeach()
  endforeach()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# varnolt_tsan_compile(<target>): builds the target's own objects with the race detector.
function(varnolt_tsan_compile target)
  target_compile_options(${target} PRIVATE -fsanitize=thread -O1 -g)
endfunction()

# varnolt_tsan_test(<test name> <executable>): links the executable with the race detector and
# runs it as a test that stops at the first race.
function(varnolt_tsan_test name exe)
  varnolt_tsan_compile(${exe})
  target_link_options(${exe} PRIVATE -fsanitize=thread)
  add_test(NAME ${name} COMMAND ${exe})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1")
endfunction()
