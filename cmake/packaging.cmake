# Delivery: a static release binary, the install layout with man page and
# completions, the self-unpacking single file setup.run, and the .deb and .rpm
# (cmake/cpack.cmake). packaging/release.sh makes all of them at once.

# A release build runs on any family whatever its library versions: everything
# is linked in. The tool uses no name service, so glibc's static link is safe.
# Sanitizers need the dynamic runtime, so they keep the ordinary link.
set(SETUP_STATIC OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT SETUP_SANITIZE)
  set(SETUP_STATIC ON)
endif()

# The front of setup.run, and the build-time tool that writes setup.run; both
# use the one SHA-256 of the payload's checksum.
add_library(setup_sha256 STATIC ${CMAKE_SOURCE_DIR}/packaging/sha256.cpp)
target_include_directories(setup_sha256 PUBLIC ${CMAKE_SOURCE_DIR}/packaging)
add_executable(setup_loader ${CMAKE_SOURCE_DIR}/packaging/loader.cpp
                            ${CMAKE_SOURCE_DIR}/packaging/temp_folder.cpp
                            ${CMAKE_SOURCE_DIR}/packaging/temp_parent.cpp
                            ${CMAKE_SOURCE_DIR}/packaging/unpack.cpp)
add_executable(setup_pack ${CMAKE_SOURCE_DIR}/packaging/pack.cpp)
target_link_libraries(setup_loader PRIVATE setup_sha256 setup_host_base)
target_link_libraries(setup_pack PRIVATE setup_sha256)
if(SETUP_STATIC)
  target_link_options(setup PRIVATE -static)
  target_link_options(setup_loader PRIVATE -static)
endif()

file(GLOB_RECURSE SETUP_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set(SETUP_RUN_FILE ${CMAKE_BINARY_DIR}/setup.run)
add_custom_command(
  OUTPUT ${SETUP_RUN_FILE}
  COMMAND setup_pack ${SETUP_RUN_FILE} $<TARGET_FILE:setup_loader>
          setup=$<TARGET_FILE:setup> data=${CMAKE_SOURCE_DIR}/data
  DEPENDS setup_pack setup_loader setup ${SETUP_DATA_FILES}
  COMMENT "Packing setup.run"
  VERBATIM)
add_custom_target(setup-run DEPENDS ${SETUP_RUN_FILE})

# <prefix>/lib/setup holds the binary beside data/; <prefix>/bin/setup is a
# relative link to it, so the tool finds data/ beside its real file and the
# whole prefix can be moved (or staged with DESTDIR).
#
# Components: tool, man and zsh make the plain `cmake --install` layout, which
# is also the Arch package's. The .deb and .rpm pick theirs in
# cmake/cpack.cmake, from these and from components that a plain install
# leaves out: a compressed man page, Debian's own files and zsh folder, the
# .rpm's licence.
install(TARGETS setup RUNTIME DESTINATION lib/setup COMPONENT tool)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/ DESTINATION lib/setup/data USE_SOURCE_PERMISSIONS
        COMPONENT tool)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../lib/setup/setup ${CMAKE_BINARY_DIR}/packaging/setup SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/packaging/setup DESTINATION bin COMPONENT tool)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completions/setup.bash
        DESTINATION share/bash-completion/completions RENAME setup COMPONENT tool)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completions/setup.fish
        DESTINATION share/fish/vendor_completions.d COMPONENT tool)

# The man page carries the project's version.
configure_file(${CMAKE_SOURCE_DIR}/packaging/setup.1.in ${CMAKE_BINARY_DIR}/packaging/setup.1
               @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/setup.1 DESTINATION share/man/man1 COMPONENT man)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completions/_setup_command
        DESTINATION share/zsh/site-functions COMPONENT zsh)
