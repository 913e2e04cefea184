
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/tests/platform/test_clock.cpp" "tests/platform/CMakeFiles/platform_tests.dir/test_clock.cpp.o" "gcc" "tests/platform/CMakeFiles/platform_tests.dir/test_clock.cpp.o.d"
  "/work/main/tests/platform/test_clock_environment.cpp" "tests/platform/CMakeFiles/platform_tests.dir/test_clock_environment.cpp.o" "gcc" "tests/platform/CMakeFiles/platform_tests.dir/test_clock_environment.cpp.o.d"
  "/work/main/tests/platform/test_rand.cpp" "tests/platform/CMakeFiles/platform_tests.dir/test_rand.cpp.o" "gcc" "tests/platform/CMakeFiles/platform_tests.dir/test_rand.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build-fuzz/platform/CMakeFiles/platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
