# The Windows build: the toolkit-free libraries (each swaps its platform files for the
# Windows ones), sonitap-core.exe, and with SONITAP_BUILD_TESTS their unit tests and the
# whole-path test, run under Wine by CTest (CMAKE_CROSSCOMPILING_EMULATOR).
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0A00)

add_subdirectory(src/bridge)
add_subdirectory(src/keys)
add_subdirectory(src/text)
add_subdirectory(src/capture)
add_subdirectory(src/audio)
add_subdirectory(src/packs)
add_subdirectory(src/windows)

if(SONITAP_BUILD_TESTS)
  add_subdirectory(tests/windows)
endif()
