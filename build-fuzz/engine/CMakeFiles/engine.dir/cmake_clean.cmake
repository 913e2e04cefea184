file(REMOVE_RECURSE
  "CMakeFiles/engine.dir/Clock.cpp.o"
  "CMakeFiles/engine.dir/Clock.cpp.o.d"
  "CMakeFiles/engine.dir/FileHelpers.cpp.o"
  "CMakeFiles/engine.dir/FileHelpers.cpp.o.d"
  "CMakeFiles/engine.dir/MathTypes.cpp.o"
  "CMakeFiles/engine.dir/MathTypes.cpp.o.d"
  "CMakeFiles/engine.dir/Random.cpp.o"
  "CMakeFiles/engine.dir/Random.cpp.o.d"
  "libengine.a"
  "libengine.pdb"
)

# Per-language clean rules from dependency scanning.
foreach(lang CXX)
  include(CMakeFiles/engine.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
