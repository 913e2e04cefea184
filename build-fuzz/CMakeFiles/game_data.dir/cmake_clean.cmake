
# Per-language clean rules from dependency scanning.
foreach(lang )
  include(CMakeFiles/game_data.dir/cmake_clean_${lang}.cmake OPTIONAL)
endforeach()
