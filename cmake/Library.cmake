# sh_library(name): a static library of every .cpp in the calling folder (none yet: an
# interface library, so that the layers above still link).
function(sh_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    set(${name}_SCOPE PUBLIC PARENT_SCOPE)
    set(${name}_PRIVATE PRIVATE PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_SCOPE INTERFACE PARENT_SCOPE)
    set(${name}_PRIVATE INTERFACE PARENT_SCOPE)
  endif()
endfunction()
