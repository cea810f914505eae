# Delivery: a static release binary that carries its catalogues and scripts
# (one file, `setup`), the install layout with man page and completions, and
# the .deb and .rpm (cmake/cpack.cmake). packaging/release.sh makes all of
# them at once.

# A release build runs on any family whatever its library versions: everything
# is linked in. The tool uses no name service, so glibc's static link is safe.
# Sanitizers need the dynamic runtime, so they keep the ordinary link.
set(SETUP_STATIC OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT SETUP_SANITIZE)
  set(SETUP_STATIC ON)
endif()

if(SETUP_STATIC)
  target_link_options(setup PRIVATE -static)
endif()

# The binary is all the tool needs: <prefix>/bin/setup.
#
# Components: tool, man and zsh make the plain `cmake --install` layout, which
# is also the Arch package's. The .deb and .rpm pick theirs in
# cmake/cpack.cmake, from these and from components that a plain install
# leaves out: a compressed man page, Debian's own files and zsh folder, the
# .rpm's licence.
install(TARGETS setup RUNTIME DESTINATION bin COMPONENT tool)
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
