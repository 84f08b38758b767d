// The sanitizers' defaults for every executable of a sanitizer build (the runtime asks for
// them at start; the environment's *SAN_OPTIONS still add to them). The first report ends
// the program with an error: a test that causes one fails, whatever it asserted.

#ifdef SONITAP_SYMBOLIZER
#define SONITAP_SYMBOLIZER_OPTION ":external_symbolizer_path=" SONITAP_SYMBOLIZER
#else
#define SONITAP_SYMBOLIZER_OPTION ""
#endif

#define SONITAP_SANITIZER_DEFAULT extern "C" __attribute__((visibility("default"), used)) const char*

SONITAP_SANITIZER_DEFAULT __asan_default_options() {
  return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:check_initialization_order=1:"
         "detect_stack_use_after_return=1" SONITAP_SYMBOLIZER_OPTION;
}

SONITAP_SANITIZER_DEFAULT __ubsan_default_options() {
  return "halt_on_error=1:print_stacktrace=1" SONITAP_SYMBOLIZER_OPTION;
}

SONITAP_SANITIZER_DEFAULT __tsan_default_options() {
  return "halt_on_error=1:second_deadlock_stack=1" SONITAP_SYMBOLIZER_OPTION;
}

// Leaks inside the system's libraries; never the host's own code. libsndfile leaves the
// Vorbis header it began to read behind when an Ogg file turns out damaged (found by the
// audio_file fuzz harness; a few kB per refused file).
SONITAP_SANITIZER_DEFAULT __lsan_default_suppressions() { return "leak:libvorbis.so\n"; }

SONITAP_SANITIZER_DEFAULT __tsan_default_suppressions() { return ""; }
