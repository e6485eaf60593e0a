// Sanitizer defaults of the test program. The dynamic TLS blocks of modules loaded at run time
// (the GL driver's) are not tracked: at exit LeakSanitizer can read a stale one and crash, and
// leaks inside the driver are suppressed anyway.

extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}
