# sonitap_replace_sources(TARGET REMOVE files... ADD files... LIBRARIES libs...): the Windows
# build of a library shared with Linux swaps its platform files (Linux-only ones out,
# Windows ones in) without touching the common source list. Paths are relative to the
# calling folder.
function(sonitap_replace_sources target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "REMOVE;ADD;LIBRARIES")
  get_target_property(sources ${target} SOURCES)
  list(REMOVE_ITEM sources ${arg_REMOVE})
  list(APPEND sources ${arg_ADD})
  set_property(TARGET ${target} PROPERTY SOURCES ${sources})
  if(arg_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES})
  endif()
endfunction()
