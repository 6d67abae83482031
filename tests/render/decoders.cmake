# Tests and fuzzers of the DEFLATE and PNG decoders and the texture manager.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
quorvel_test(deflate_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/deflate_test.cpp
  DEPENDS quorvel_render ZLIB::ZLIB)
quorvel_fuzzer(inflate SOURCE ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_inflate.cpp DEPENDS quorvel_render ZLIB::ZLIB)
quorvel_test(png_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/png_test.cpp ${CMAKE_CURRENT_LIST_DIR}/png_libpng.cpp
  DEPENDS quorvel_render PNG::PNG ZLIB::ZLIB)
# libpng as the fuzzer's reference, built only where the fuzzers are.
if(QUORVEL_FUZZ)
  add_library(png_libpng_reference STATIC ${CMAKE_CURRENT_LIST_DIR}/png_libpng.cpp)
  target_include_directories(png_libpng_reference PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(png_libpng_reference PUBLIC PNG::PNG ZLIB::ZLIB)
endif()
quorvel_fuzzer(png SOURCE ${PROJECT_SOURCE_DIR}/tests/fuzz/fuzz_png.cpp DEPENDS quorvel_render png_libpng_reference)
quorvel_test(texture_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/texture_test.cpp ${CMAKE_CURRENT_LIST_DIR}/texture_lifetime_test.cpp
  DEPENDS quorvel_render)
quorvel_test(texture_gl_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/texture_gl_test.cpp
  DEPENDS quorvel_render
  DISPLAY)
