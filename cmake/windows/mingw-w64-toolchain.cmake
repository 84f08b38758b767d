# Cross build for 64-bit Windows with Debian's mingw-w64 (the POSIX thread model, which
# std::thread needs). The third-party libraries built for Windows live under
# SONITAP_WINDOWS_DEPS (set by `make windows`), searched beside the compiler's own root.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${triplet}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
if(DEFINED ENV{SONITAP_WINDOWS_DEPS})
  set(SONITAP_WINDOWS_DEPS $ENV{SONITAP_WINDOWS_DEPS})
endif()
if(SONITAP_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${SONITAP_WINDOWS_DEPS})
  list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SONITAP_WINDOWS_DEPS)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config answers from the Windows libraries only.
set(ENV{PKG_CONFIG_LIBDIR} "${SONITAP_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")

# The programs carry the compiler's runtime, so they start without its DLLs beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
