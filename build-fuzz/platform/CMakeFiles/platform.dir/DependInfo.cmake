
# Consider dependencies only in project.
set(CMAKE_DEPENDS_IN_PROJECT_ONLY OFF)

# The set of languages for which implicit dependencies are needed:
set(CMAKE_DEPENDS_LANGUAGES
  )

# The set of dependency files which are needed:
set(CMAKE_DEPENDS_DEPENDENCY_FILES
  "/work/main/platform/src/clock.cpp" "platform/CMakeFiles/platform.dir/src/clock.cpp.o" "gcc" "platform/CMakeFiles/platform.dir/src/clock.cpp.o.d"
  "/work/main/platform/src/crt_files.cpp" "platform/CMakeFiles/platform.dir/src/crt_files.cpp.o" "gcc" "platform/CMakeFiles/platform.dir/src/crt_files.cpp.o.d"
  "/work/main/platform/src/handle_table.cpp" "platform/CMakeFiles/platform.dir/src/handle_table.cpp.o" "gcc" "platform/CMakeFiles/platform.dir/src/handle_table.cpp.o.d"
  "/work/main/platform/src/rand.cpp" "platform/CMakeFiles/platform.dir/src/rand.cpp.o" "gcc" "platform/CMakeFiles/platform.dir/src/rand.cpp.o.d"
  "/work/main/platform/src/threads.cpp" "platform/CMakeFiles/platform.dir/src/threads.cpp.o" "gcc" "platform/CMakeFiles/platform.dir/src/threads.cpp.o.d"
  )

# Targets to which this target links.
set(CMAKE_TARGET_LINKED_INFO_FILES
  )

# Fortran module output directory.
set(CMAKE_Fortran_TARGET_MODULE_DIR "")
