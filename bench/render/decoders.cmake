# Our DEFLATE and PNG decoders side by side with zlib, libdeflate and libpng.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_library(QUORVEL_LIBDEFLATE deflate)
if(QUORVEL_LIBDEFLATE)
  quorvel_bench(decoders_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/decoders_bench.cpp ${PROJECT_SOURCE_DIR}/tests/render/png_libpng.cpp
    DEPENDS quorvel_render ZLIB::ZLIB PNG::PNG ${QUORVEL_LIBDEFLATE})
  target_include_directories(decoders_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests)
else()
  message(STATUS "libdeflate not found: decoders_bench is not built")
endif()
