// The sanitizer runtimes' defaults in every program of a sanitizer build.
// ASAN_OPTIONS and LSAN_OPTIONS in the environment are read after these and
// win over them.
//
// intercept_tls_get_addr=0: LeakSanitizer would otherwise scan the dynamic
// TLS blocks it saw handed out through __tls_get_addr, and with this
// toolchain's runtime one of those records (made while the OpenGL driver
// loads) can hold a bogus address: the final scan then crashes
// ("LeakSanitizer has encountered a fatal error") after every test passed,
// depending only on where the process's memory happens to lie. The blocks
// stay reachable through the thread's own TLS vector, so no leak goes unseen
// for it.
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
