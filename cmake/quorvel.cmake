# Helpers shared by every subsystem's CMakeLists.

# quorvel_library(name SOURCES ... DEPENDS ...): one subsystem library.
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  if(ARG_DEPENDS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  endif()
endfunction()

# quorvel_test(name SOURCES ... DEPENDS ... [DISPLAY]): a GoogleTest
# executable registered with CTest. It names files by absolute paths:
# QUORVEL_SOURCE_DIR is the source folder, QUORVEL_BUILD_DIR the build
# folder; CTest starts it in / to keep it so. DISPLAY marks tests that open
# a window: they get the label "display" and each runs on an X server of
# its own (tests/with_private_x.sh), never on the desktop of DISPLAY.
# Each program makes its scratch files in a folder of its own, removed
# when it ends (tests/support/test_scratch.cpp).
# SHARDS n (no window) registers the program as n CTest tests, name_1 ..
# name_n, each running every n-th test case through GoogleTest's sharding,
# so a long program runs side by side with itself.
# Nothing is built in the fuzzing configuration.
function(quorvel_test name)
  cmake_parse_arguments(ARG "DISPLAY" "SHARDS" "SOURCES;DEPENDS" ${ARGN})
  if(QUORVEL_FUZZ)
    return()
  endif()
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/test_scratch.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             QUORVEL_BUILD_DIR="${PROJECT_BINARY_DIR}")
  if(ARG_DISPLAY)
    add_test(NAME ${name} COMMAND ${PROJECT_SOURCE_DIR}/tests/with_private_x.sh $<TARGET_FILE:${name}>
             WORKING_DIRECTORY /)
    set_tests_properties(${name} PROPERTIES LABELS display)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  elseif(ARG_SHARDS)
    foreach(shard RANGE 1 ${ARG_SHARDS})
      math(EXPR index "${shard} - 1")
      add_test(NAME ${name}_${shard} COMMAND ${name} WORKING_DIRECTORY /)
      set_tests_properties(${name}_${shard} PROPERTIES TIMEOUT 600
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${index}")
    endforeach()
  else()
    add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY /)
    set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# quorvel_fuzzer(name SOURCE file DEPENDS ...): a libFuzzer target, built
# only in the fuzzing configuration, named fuzz_<name>, its seed corpus in
# tests/fuzz/corpus/<name>/.
function(quorvel_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE" "DEPENDS" ${ARGN})
  if(NOT QUORVEL_FUZZ)
    return()
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_DEPENDS})
  # Only the shared libraries the target really calls are recorded, so a
  # parser taken from a library that also drives the window does not bring
  # SDL or OpenGL in (run.sh checks the targets with ldd).
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer -Wl,--as-needed)
  set_target_properties(fuzz_${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/fuzzers)
endfunction()

# quorvel_bench(name SOURCES ... DEPENDS ...): a Google Benchmark executable.
function(quorvel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/bench)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
endfunction()
