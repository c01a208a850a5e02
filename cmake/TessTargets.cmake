# Helpers that keep the per-layer CMake files short. Sources are globbed per
# folder so that adding a class is adding its .h/.cpp pair.

function(tess_warnings target)
  # A dropped Result (see src/model/ResultCode.h) never builds, -Werror or not.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wconversion -Werror=unused-result)
  if(TESS_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tess_layer(NAME DIRS dir... [LINKS lib...])
# A static library from every .cpp under the given folders of src/.
function(tess_layer name)
  cmake_parse_arguments(L "" "" "DIRS;LINKS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/src/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    # Header-only so far: still a target, so upper layers and tests can link it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    if(L_LINKS)
      target_link_libraries(${name} INTERFACE ${L_LINKS})
    endif()
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(L_LINKS)
    target_link_libraries(${name} PUBLIC ${L_LINKS})
  endif()
  tess_warnings(${name})
endfunction()
