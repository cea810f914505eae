# libFuzzer targets: every fuzz/*_fuzz.cpp becomes one program, built only with
# clang and -DSETUP_FUZZ=ON. In such a build every room library is compiled
# with the fuzzer's coverage hooks and the sanitizers, and the targets link the
# same room libraries as the tool. Use a build folder of its own:
#
#   cmake -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DSETUP_FUZZ=ON -DBUILD_TESTING=OFF
#   cmake --build build-fuzz -j2
#   ./build-fuzz/line_list_fuzz -max_total_time=60 <copy of fuzz/corpus/line_list>
#
# SETUP_FUZZ itself is an option of the top CMakeLists.txt, beside
# SETUP_SANITIZE, as it changes how every room is compiled.
if(SETUP_FUZZ)
  file(GLOB SETUP_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
  foreach(source IN LISTS SETUP_FUZZ_SOURCES)
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE setup_all)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
