file(REMOVE_RECURSE
  "CMakeFiles/platform.dir/src/clock.cpp.o"
  "CMakeFiles/platform.dir/src/clock.cpp.o.d"
  "CMakeFiles/platform.dir/src/crt_files.cpp.o"
  "CMakeFiles/platform.dir/src/crt_files.cpp.o.d"
  "CMakeFiles/platform.dir/src/handle_table.cpp.o"
  "CMakeFiles/platform.dir/src/handle_table.cpp.o.d"
  "CMakeFiles/platform.dir/src/rand.cpp.o"
  "CMakeFiles/platform.dir/src/rand.cpp.o.d"
  "CMakeFiles/platform.dir/src/threads.cpp.o"
  "CMakeFiles/platform.dir/src/threads.cpp.o.d"
  "libplatform.a"
  "libplatform.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/platform.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
