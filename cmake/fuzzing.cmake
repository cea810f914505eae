# libFuzzer targets: every fuzz/*_fuzz.cpp becomes one program, built only with
# clang and -DSETUP_FUZZ=ON. The tool's sources are compiled again into their
# own library with the fuzzer's coverage hooks and the sanitizers, so the normal
# build is left as it is. Use a build folder of its own:
#
#   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSETUP_FUZZ=ON -DBUILD_TESTING=OFF
#   cmake --build build-fuzz -j2
#   ./build-fuzz/line_list_fuzz -max_total_time=60 <copy of fuzz/corpus/line_list>
option(SETUP_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(SETUP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SETUP_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()

  set(SETUP_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                       -fno-omit-frame-pointer -g)

  add_library(setup_core_fuzz STATIC ${SETUP_CORE_SOURCES})
  target_include_directories(setup_core_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/src
                                                    ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(setup_core_fuzz PUBLIC ${SETUP_FUZZ_FLAGS}
                                                -fsanitize=fuzzer-no-link)

  file(GLOB SETUP_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS SETUP_FUZZ_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE setup_core_fuzz)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE ${SETUP_FUZZ_FLAGS} -fsanitize=fuzzer)
  endforeach()
endif()
