
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/engine/test_clock_random.cpp" "tests/engine/CMakeFiles/engine_tests.dir/test_clock_random.cpp.o" "gcc" "tests/engine/CMakeFiles/engine_tests.dir/test_clock_random.cpp.o.d"
  "/work/main/tests/engine/test_file_helpers.cpp" "tests/engine/CMakeFiles/engine_tests.dir/test_file_helpers.cpp.o" "gcc" "tests/engine/CMakeFiles/engine_tests.dir/test_file_helpers.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build-fuzz/engine/CMakeFiles/engine.dir/DependInfo.cmake"
  "/work/main/build-fuzz/platform/CMakeFiles/platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
