# Clang builds, and the libFuzzer build of the fuzz targets (scripts/fuzz).
option(VESK_FUZZ "Also build each fuzz target as a libFuzzer executable NAME_fuzz (clang only)" OFF)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  # Boost 1.74's Asio looks for clang's coroutines in <experimental/coroutine> only; libstdc++
  # has them in <coroutine>.
  target_compile_definitions(deps::boost INTERFACE BOOST_ASIO_HAS_CO_AWAIT=1 BOOST_ASIO_HAS_STD_COROUTINE=1)
  if(VESK_SANITIZE)
    # clang's check of indirect call types misreads the calls that resume a coroutine.
    add_compile_options(-fno-sanitize=function)
    add_link_options(-fno-sanitize=function)
  endif()
endif()

if(VESK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VESK_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang)")
  endif()
  # Coverage for the fuzzer in every object, optimised a little for speed while keeping asserts;
  # the fuzz executables link libFuzzer itself.
  add_compile_options(-fsanitize=fuzzer-no-link -O1)
  # scripts/fuzz reads the list of fuzzers (name, executable, corpus) and builds "fuzzers".
  set(VESK_FUZZ_LIST ${PROJECT_BINARY_DIR}/fuzz-targets.txt)
  file(WRITE ${VESK_FUZZ_LIST} "")
  add_custom_target(fuzzers)
endif()
