# AddressSanitizer and UndefinedBehaviorSanitizer for every target, stopping at the first report.
option(VOMB_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer (no recovery)" OFF)
if(VOMB_SANITIZE)
  set(vomb_sanitizers
    -fsanitize=address,undefined
    -fsanitize=float-cast-overflow  # a working value stored as a count out of range
    -fno-sanitize-recover=all       # any report fails the test that raised it
  )
  add_compile_options(${vomb_sanitizers} -fno-omit-frame-pointer)
  add_link_options(${vomb_sanitizers})
  # Every test process keeps the libraries it closes until it ends, so that a leak report names
  # each library on its stacks (keep_libraries_loaded.cpp). Not instrumented itself: it is also
  # preloaded into the tools the tests run, which have no sanitizer runtime.
  add_library(keep_libraries_loaded SHARED ${CMAKE_CURRENT_LIST_DIR}/keep_libraries_loaded.cpp)
  set_target_properties(keep_libraries_loaded PROPERTIES COMPILE_OPTIONS "" LINK_OPTIONS "")
  target_link_libraries(keep_libraries_loaded PRIVATE ${CMAKE_DL_LIBS})
  # Leaks that Qt's platform libraries leave at exit are listed, each with its reason, in
  # lsan.supp. CTest sets this environment for every test of the build, discovered ones too.
  string(CONCAT sanitizer_environment
    "set(ENV{LD_PRELOAD} \"$<TARGET_FILE:keep_libraries_loaded>\")\n"
    "set(ENV{LSAN_OPTIONS} \"suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp:print_suppressions=0\")\n"
    "set(ENV{UBSAN_OPTIONS} \"print_stacktrace=1\")\n"
    "set(ENV{ASAN_OPTIONS} \"detect_stack_use_after_return=1\")\n"
    # The oracle's full million cases per operation run in the plain build; here a tenth of them
    # checks the same code for memory and undefined-behaviour faults at a fraction of the time.
    "set(ENV{VOMB_ORACLE_CASES} 100000)\n"
    # Likewise a tenth of the differential test's pairs.
    "set(ENV{VOMB_DIFFERENTIAL_PAIRS} 1000000)\n")
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/sanitizer_environment.cmake
    CONTENT "${sanitizer_environment}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/sanitizer_environment.cmake)
  message(STATUS "vomb: AddressSanitizer and UndefinedBehaviorSanitizer on, no recovery")
endif()
