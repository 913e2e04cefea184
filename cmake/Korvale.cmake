# Helpers shared by every folder of the build.

find_package(GTest REQUIRED)
include(GoogleTest)
find_package(benchmark QUIET)

# The environment of every test: never a window or a sound device, even on a
# desktop, and undefined behaviour stops the test with a stack trace. Mesa
# starts no threads of its own: its software renderer draws on the calling
# thread and its shader cache stays off, because such threads, still shutting
# down at exit, can crash LeakSanitizer's final scan (and on a small machine
# they only compete with the other tests for the cores).
set(KORVALE_TEST_ENVIRONMENT
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "LP_NUM_THREADS=0"
  "MESA_SHADER_CACHE_DISABLE=true"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
set(KORVALE_TEST_TIMEOUT 300)

# korvale_add_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [ENVIRONMENT ...] [PREFIX <text>])
# PREFIX goes in front of every discovered test's name (for `ctest -R '^<text>'`).
function(korvale_add_test name)
  cmake_parse_arguments(ARG "" "PREFIX" "SOURCES;LIBS;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  set(environment ${KORVALE_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 TEST_LIST ${name}_TESTS TEST_PREFIX "${ARG_PREFIX}")
  # List-valued properties do not survive gtest_discover_tests' PROPERTIES, so
  # a script included after the discovered tests sets them.
  set(properties "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties}"
    "if(${name}_TESTS)\n"
    "  set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
    "    LABELS [==[${ARG_LABELS}]==]\n"
    "    ENVIRONMENT [==[${environment}]==]\n"
    "    TIMEOUT ${KORVALE_TEST_TIMEOUT})\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties}")
  set_property(GLOBAL PROPERTY KORVALE_TEST_LABELS_${name} "${ARG_LABELS}")
endfunction()

# korvale_add_test_labels(<name> TESTS <Suite.Test>... LABELS <label>...): these GoogleTest tests of
# korvale_add_test's program <name> carry these labels besides the program's own.
function(korvale_add_test_labels name)
  cmake_parse_arguments(ARG "" "" "TESTS;LABELS" ${ARGN})
  get_property(labels GLOBAL PROPERTY KORVALE_TEST_LABELS_${name})
  list(APPEND labels ${ARG_LABELS})
  list(TRANSFORM ARG_TESTS REPLACE "\\." "\\\\.")
  list(JOIN ARG_TESTS "|" tests)
  # A script of its own for each call, so that a second call for the same
  # program adds to the first rather than replacing it.
  get_property(calls GLOBAL PROPERTY KORVALE_TEST_LABEL_CALLS_${name})
  if(NOT calls)
    set(calls 0)
  endif()
  math(EXPR calls "${calls} + 1")
  set_property(GLOBAL PROPERTY KORVALE_TEST_LABEL_CALLS_${name} ${calls})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_more_labels_${calls}.cmake")
  file(WRITE "${script}"
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  if(test MATCHES [==[^(.*\\.)?(${tests})$]==])\n"
    "    set_tests_properties(\${test} PROPERTIES LABELS [==[${labels}]==])\n"
    "  endif()\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# korvale_add_benchmark(<name> SOURCES ... [LIBS ...]): built, never run by CTest.
function(korvale_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: ${name} is not built")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# korvale_add_game_program(<target> <file name>): an executable in the game
# folder under its shipped name.
function(korvale_add_game_program target file_name)
  add_executable(${target} ${ARGN})
  set_target_properties(${target} PROPERTIES
    OUTPUT_NAME "${file_name}"
    RUNTIME_OUTPUT_DIRECTORY "${KORVALE_GAME_DIR}")
  add_dependencies(game_data ${target})
endfunction()

# korvale_add_fuzzer(<name> SOURCES ... [LIBS ...] [SEEDS <folders>...] [SEED_GENERATOR <target>]
#                    [DICTIONARY <file>])
# A libFuzzer target. In the fuzz build (KORVALE_FUZZ) it links libFuzzer and is
# described in <build>/fuzz/<name>.fuzz for scripts/fuzz, with its seed folders and the tool that writes more
# seeds into a folder given as its argument, and its libFuzzer dictionary. In other builds it links a small
# main that replays the files named on its command line, so it keeps compiling.
if(KORVALE_FUZZ)
  add_custom_target(fuzz_targets)
endif()
function(korvale_add_fuzzer name)
  cmake_parse_arguments(ARG "" "SEED_GENERATOR;DICTIONARY" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  if(KORVALE_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_targets ${name})
    set(generator "-")
    if(ARG_SEED_GENERATOR)
      add_dependencies(fuzz_targets ${ARG_SEED_GENERATOR})
      set(generator "$<TARGET_FILE:${ARG_SEED_GENERATOR}>")
    endif()
    string(REPLACE ";" " " seeds "${ARG_SEEDS}")
    file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzz/${name}.fuzz"
         CONTENT "${name}|$<TARGET_FILE:${name}>|${generator}|${seeds}|${ARG_DICTIONARY}\n")
  else()
    target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests/fuzz/replay_main.cpp")
  endif()
endfunction()
