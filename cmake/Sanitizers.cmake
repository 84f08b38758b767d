# Sanitizer builds of the tests, each in a build folder of its own (make test-asan, make
# test-tsan): SONITAP_SANITIZE=address is AddressSanitizer with UndefinedBehaviorSanitizer and
# LeakSanitizer, SONITAP_SANITIZE=thread is ThreadSanitizer. Nothing recovers: the first report
# ends the program with an error, so the test that caused it fails. Every executable of such a
# build carries its sanitizer's defaults (tests/sanitizers/default_options.cpp), so a test
# behaves the same under ctest, by hand or in a debugger.
#
# SONITAP_BUILD_FUZZ adds the fuzz harnesses (tests/fuzz/); they need clang and libFuzzer,
# and everything in the folder is then built with libFuzzer's coverage instrumentation.
set(SONITAP_SANITIZE "" CACHE STRING "Sanitizers to build with: address (ASan+UBSan) or thread (TSan)")
set_property(CACHE SONITAP_SANITIZE PROPERTY STRINGS "" address thread)
option(SONITAP_BUILD_FUZZ "Build the fuzz harnesses and their corpus replays (clang, libFuzzer, ASan)" OFF)

if(SONITAP_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SONITAP_BUILD_FUZZ needs clang (CC=clang-15 CXX=clang++-15)")
  endif()
  if(NOT SONITAP_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "SONITAP_BUILD_FUZZ goes with SONITAP_SANITIZE=address")
  endif()
endif()

if(SONITAP_SANITIZE STREQUAL "")
  return()
elseif(SONITAP_SANITIZE STREQUAL "address")
  set(sonitap_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(SONITAP_SANITIZE STREQUAL "thread")
  set(sonitap_sanitizer_flags -fsanitize=thread)
else()
  message(FATAL_ERROR "SONITAP_SANITIZE is \"address\" or \"thread\", not \"${SONITAP_SANITIZE}\"")
endif()

# Line tables are enough for the reports' stacks and keep these builds quick; the hardening
# flags of the package build stay out (fortified functions hide overflows from ASan).
set(CMAKE_BUILD_TYPE Sanitize)
set(CMAKE_C_FLAGS_SANITIZE "-O1 -g1")
set(CMAKE_CXX_FLAGS_SANITIZE "-O1 -g1")
set(SONITAP_DEBIAN_BUILD_FLAGS OFF)
add_compile_options(${sonitap_sanitizer_flags} -fno-omit-frame-pointer)
add_link_options(${sonitap_sanitizer_flags})
if(SONITAP_BUILD_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The reports name functions, files and lines through llvm-symbolizer (llvm-15).
find_program(SONITAP_SYMBOLIZER llvm-symbolizer PATHS /usr/lib/llvm-15/bin NO_DEFAULT_PATH)
find_program(SONITAP_SYMBOLIZER llvm-symbolizer)

# Called once every target exists: gives each executable the sanitizer's defaults.
function(sonitap_add_sanitizer_defaults dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      set(defaults ${PROJECT_SOURCE_DIR}/tests/sanitizers/default_options.cpp)
      target_sources(${target} PRIVATE ${defaults})
      if(SONITAP_SYMBOLIZER)
        set_property(SOURCE ${defaults} TARGET_DIRECTORY ${target} APPEND PROPERTY
                     COMPILE_DEFINITIONS SONITAP_SYMBOLIZER="${SONITAP_SYMBOLIZER}")
      endif()
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    sonitap_add_sanitizer_defaults(${subdir})
  endforeach()
endfunction()
