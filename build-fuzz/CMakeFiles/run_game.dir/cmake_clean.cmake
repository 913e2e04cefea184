file(REMOVE_RECURSE
  "CMakeFiles/run_game"
)

# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/run_game.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
