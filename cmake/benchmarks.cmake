# Google Benchmark programs: every bench/*_bench.cpp in one binary, built only
# when the library is there (it is not needed to build or test the tool).
find_package(benchmark QUIET)
file(GLOB SETUP_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
if(benchmark_FOUND)
  add_executable(setup_bench ${SETUP_BENCH_SOURCES})
  target_link_libraries(setup_bench PRIVATE setup_all benchmark::benchmark benchmark::benchmark_main)
endif()
