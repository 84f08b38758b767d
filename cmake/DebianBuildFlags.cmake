# The compiler and linker flags every Debian package is built with, from dpkg-buildflags:
# fortified glibc functions, the stack protector, format checks, full RELRO and immediate
# binding (hardening=+all). Applied to everything this tree builds, so the tests run the
# same code the package ships. Without dpkg-dev (another distribution) nothing is added.
option(SONITAP_DEBIAN_BUILD_FLAGS "Build with the flags of dpkg-buildflags, hardening included" ON)
if(NOT SONITAP_DEBIAN_BUILD_FLAGS)
  return()
endif()
find_program(SONITAP_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT SONITAP_DPKG_BUILDFLAGS)
  message(STATUS "dpkg-buildflags not found: building without Debian's hardening flags")
  return()
endif()

function(sonitap_dpkg_buildflags kind out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${SONITAP_DPKG_BUILDFLAGS} --get ${kind}
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

sonitap_dpkg_buildflags(CPPFLAGS cppflags)
sonitap_dpkg_buildflags(CFLAGS cflags)
sonitap_dpkg_buildflags(CXXFLAGS cxxflags)
sonitap_dpkg_buildflags(LDFLAGS ldflags)
string(APPEND CMAKE_C_FLAGS " ${cppflags} ${cflags}")
string(APPEND CMAKE_CXX_FLAGS " ${cppflags} ${cxxflags}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ldflags}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${ldflags}")
string(APPEND CMAKE_MODULE_LINKER_FLAGS " ${ldflags}")
