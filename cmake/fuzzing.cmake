# libFuzzer targets: every fuzz/*_fuzz.cpp becomes one program, built only with
# clang and -DSETUP_FUZZ=ON. In such a build every room library is compiled
# with the fuzzer's coverage hooks and the sanitizers, and the targets link the
# same room libraries as the tool. Use a build folder of its own:
#
#   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSETUP_FUZZ=ON -DBUILD_TESTING=OFF
#   cmake --build build-fuzz -j2
#   ./build-fuzz/line_list_fuzz -max_total_time=60 <copy of fuzz/corpus/line_list>
#
# Included before the rooms are defined, so that the flags reach them.
option(SETUP_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(SETUP_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SETUP_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()

  set(SETUP_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all
                       -fno-omit-frame-pointer -g)
  add_compile_options(${SETUP_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
  add_link_options(${SETUP_FUZZ_FLAGS})

  file(GLOB SETUP_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS SETUP_FUZZ_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE setup_all)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
