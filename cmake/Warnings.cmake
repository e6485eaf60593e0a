# Warning flags and sanitizers applied per target.

# Optimised builds keep line tables (-g1: lines and functions, no types or locals), compressed
# (-gz), so that an error's report names the file and line of its frames in a release too. The
# loader never maps them: they cost file size (about 14 MB on the client), not start-up or memory.
foreach(_vesk_config RELEASE MINSIZEREL)
  string(APPEND CMAKE_C_FLAGS_${_vesk_config} " -g1 -gz")
  string(APPEND CMAKE_CXX_FLAGS_${_vesk_config} " -g1 -gz")
  string(APPEND CMAKE_EXE_LINKER_FLAGS_${_vesk_config} " -gz")
  string(APPEND CMAKE_SHARED_LINKER_FLAGS_${_vesk_config} " -gz")
endforeach()

if(VESK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

function(vesk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  if(VESK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
    # g++ 12 at -O2/-O3 reports these from inside the standard library's inlined string and
    # vector code (known false positives); they stay warnings, never errors.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
      target_compile_options(${target} PRIVATE -Wno-error=restrict -Wno-error=array-bounds
                                               -Wno-error=stringop-overflow -Wno-error=maybe-uninitialized)
    endif()
  endif()
endfunction()

# Adds sources, relative to the calling fragment's folder, to a target.
function(vesk_sources target)
  set(files)
  foreach(f IN LISTS ARGN)
    list(APPEND files ${CMAKE_CURRENT_LIST_DIR}/${f})
  endforeach()
  target_sources(${target} PRIVATE ${files})
endfunction()

# Includes every fragment named NAME below DIR, in a stable order. Each fragment lists its own
# sources with vesk_sources(target ...) so a new file is a one-line change in its own folder.
macro(vesk_include_fragments dir name)
  file(GLOB_RECURSE _vesk_frags CONFIGURE_DEPENDS ${dir}/${name})
  list(SORT _vesk_frags)
  foreach(_vesk_frag IN LISTS _vesk_frags)
    include(${_vesk_frag})
  endforeach()
endmacro()

# A library starts from an empty unit so that it builds before its folders add sources.
function(vesk_library name)
  set(_empty ${PROJECT_BINARY_DIR}/vesk_empty.cpp)
  if(NOT EXISTS ${_empty})
    file(WRITE ${_empty} "// Intentionally empty.\n")
  endif()
  add_library(${name} STATIC ${_empty})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  vesk_warnings(${name})
endfunction()
