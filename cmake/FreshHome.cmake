# Every test and every build step that runs the game goes through
# cmake/fresh-home.sh: a fresh, empty home and XDG folders in the system
# temporary folder for each run, so no result depends on an earlier run and
# nothing is written into the user's own folders. Functions, so that a project
# that adds the game with add_subdirectory() can use them too.

# The launcher, for a custom command: COMMAND ${LUDO_FRESH_HOME} program ...
set(LUDO_FRESH_HOME ${CMAKE_CURRENT_LIST_DIR}/fresh-home.sh)

# add_test(NAME name COMMAND program args...) through the launcher; a program
# named by its target is run from where the target is built.
function(ludo_add_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME" "COMMAND")
  if(NOT arg_NAME OR NOT arg_COMMAND OR arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ludo_add_test(NAME name COMMAND program args...)")
  endif()
  # String operations, not list ones: those would split an argument that
  # holds a semicolon (a shell command line, say).
  list(GET arg_COMMAND 0 program)
  if(TARGET ${program})
    string(REGEX REPLACE "^[^;]+" "$<TARGET_FILE:${program}>" arg_COMMAND "${arg_COMMAND}")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fresh-home.sh ${arg_COMMAND})
endfunction()

# The tests gtest_discover_tests() finds in `target`, each run (and the
# listing itself) through the launcher. CMake runs a target's
# CROSSCOMPILING_EMULATOR before it in both; an ENVIRONMENT property would
# not do, as discovered tests keep only its first variable (CMake 3.25).
function(ludo_fresh_home_for_tests target)
  set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fresh-home.sh)
endfunction()
