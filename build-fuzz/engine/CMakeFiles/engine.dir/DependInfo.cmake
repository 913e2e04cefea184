
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/engine/Clock.cpp" "engine/CMakeFiles/engine.dir/Clock.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/Clock.cpp.o.d"
  "/work/main/engine/FileHelpers.cpp" "engine/CMakeFiles/engine.dir/FileHelpers.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/FileHelpers.cpp.o.d"
  "/work/main/engine/MathTypes.cpp" "engine/CMakeFiles/engine.dir/MathTypes.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/MathTypes.cpp.o.d"
  "/work/main/engine/Random.cpp" "engine/CMakeFiles/engine.dir/Random.cpp.o" "gcc" "engine/CMakeFiles/engine.dir/Random.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  "/work/main/build-fuzz/platform/CMakeFiles/platform.dir/DependInfo.cmake"
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
