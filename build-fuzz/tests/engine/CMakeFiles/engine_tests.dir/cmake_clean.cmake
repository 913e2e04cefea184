file(REMOVE_RECURSE
  "CMakeFiles/engine_tests.dir/test_clock_random.cpp.o"
  "CMakeFiles/engine_tests.dir/test_clock_random.cpp.o.d"
  "CMakeFiles/engine_tests.dir/test_file_helpers.cpp.o"
  "CMakeFiles/engine_tests.dir/test_file_helpers.cpp.o.d"
  "engine_tests"
  "engine_tests.pdb"
  "engine_tests[1]_tests.cmake"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/engine_tests.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
