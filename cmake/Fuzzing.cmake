# Fuzz targets: real libFuzzer fuzzers under clang, replay drivers over the seed corpus otherwise.
# Included before the libraries, so that under libFuzzer they carry its coverage instrumentation.
option(VOMB_FUZZ "Build the fuzz targets and run each briefly in the tests" ON)
set(VOMB_FUZZ_SECONDS 5 CACHE STRING "Seconds each libFuzzer target runs in the tests")
set(VOMB_FUZZ_MUTATIONS 20000 CACHE STRING "Mutations per seed file each replay driver runs")

set(VOMB_LIBFUZZER OFF)
if(VOMB_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(VOMB_LIBFUZZER ON)
    # Coverage for libFuzzer in every target; at link time the same flag brings its callbacks.
    add_compile_options(-fsanitize=fuzzer-no-link)
    add_link_options(-fsanitize=fuzzer-no-link)
    message(STATUS "vomb: fuzz targets built with libFuzzer, ${VOMB_FUZZ_SECONDS} s each in the tests")
  else()
    message(STATUS "vomb: fuzz targets built as replay drivers (${CMAKE_CXX_COMPILER_ID} has no "
                   "libFuzzer), ${VOMB_FUZZ_MUTATIONS} mutations per seed in the tests")
  endif()
else()
  message(STATUS "vomb: fuzz targets off")
endif()
