if(engine_tests_TESTS)
  set_tests_properties(${engine_tests_TESTS} PROPERTIES
    LABELS [==[engine;foundation]==]
    ENVIRONMENT [==[SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1]==]
    TIMEOUT 300)
endif()
