# The .deb and the .rpm, made by CPack from the install rules of
# cmake/packaging.cmake into /usr:
#
#   cpack --config build-release/CPackConfig.cmake -G "DEB;RPM"
#
# packaging/release.sh runs this on a Release build, beside the static setup, the Arch
# package (packaging/arch/PKGBUILD.in) and the source tarball. Name, version,
# licence and descriptions come from here and from project(), for all three.

set(SETUP_MAINTAINER "the setup developers <maintainers@setup.invalid>"
    CACHE STRING "Maintainer named in the packages, as \"Name <address>\"")

set(SETUP_SUMMARY "Set up a freshly installed Linux desktop from a menu")
# One paragraph; the packagers wrap and indent it as each format wants.
set(SETUP_DESCRIPTION "\
setup brings a freshly installed Arch-, Debian- or Fedora-like desktop into
shape. It shows a menu read from plain-text catalogues and installs what you
mark: distribution packages, Flatpak apps from Flathub, AUR packages through
yay, a full system upgrade, graphics drivers, the RPM Fusion repositories on
Fedora and a few programs that the repositories do not carry. Every change is
made by another program (sudo with the package manager, flatpak, git, makepkg,
bash) run in the foreground in your terminal.")

# Fedora's base system has a package named "setup" (/etc/passwd and friends),
# so the .rpm must not take that name. The command is /usr/bin/setup in all.
set(SETUP_RPM_NAME setup-desktop)

# What the distribution packages add to the plain install. Their packagers do
# not compress man pages for us (.deb and .rpm alike); Debian wants its
# changelog, copyright and lintian overrides, and its zsh reads
# vendor-completions rather than site-functions; the .rpm carries the licence.
set(SETUP_DEB_DIR ${CMAKE_BINARY_DIR}/packaging/debian)
file(MAKE_DIRECTORY ${SETUP_DEB_DIR})
# SOURCE_DATE_EPOCH, when set, makes the date (and so the package) reproducible.
string(TIMESTAMP SETUP_RELEASE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_SOURCE_DIR}/packaging/debian/changelog.in ${SETUP_DEB_DIR}/changelog @ONLY)
find_program(SETUP_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/packaging/setup.1.in ${SETUP_DEB_DIR}/setup.1 @ONLY)
foreach(plain ${SETUP_DEB_DIR}/setup.1 ${SETUP_DEB_DIR}/changelog)
  get_filename_component(name ${plain} NAME)
  execute_process(COMMAND ${SETUP_GZIP} -9nc ${plain} OUTPUT_FILE ${SETUP_DEB_DIR}/${name}.gz
                  COMMAND_ERROR_IS_FATAL ANY)
endforeach()
install(FILES ${SETUP_DEB_DIR}/setup.1.gz DESTINATION share/man/man1
        COMPONENT man_gz EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/completions/_setup_command
        DESTINATION share/zsh/vendor-completions COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright ${SETUP_DEB_DIR}/changelog.gz
        DESTINATION share/doc/setup COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION share/lintian/overrides RENAME setup COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION share/licenses/${SETUP_RPM_NAME}
        COMPONENT rpm EXCLUDE_FROM_ALL)

# The Arch package is built by makepkg from the source tarball, with this
# recipe; it installs the plain layout above, which is Arch's own.
configure_file(${CMAKE_SOURCE_DIR}/packaging/arch/PKGBUILD.in
               ${CMAKE_BINARY_DIR}/packaging/arch/PKGBUILD @ONLY)

set(CPACK_PACKAGE_NAME setup)
set(CPACK_PACKAGE_VENDOR "the setup developers")
set(CPACK_PACKAGE_CONTACT "${SETUP_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${SETUP_SUMMARY}")
set(CPACK_PACKAGE_DESCRIPTION "${SETUP_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_GENERATOR DEB RPM)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/release)
set(CPACK_THREADS 2)

# One package each, made of the components that family wants; the choice per
# generator is in cpack_per_generator.cmake.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/cpack_per_generator.cmake)

# The binary is static: no library to depend on. sudo runs the package
# managers and bash the extra install scripts (bash is essential on Debian, so
# the .deb does not name it); flatpak and git are needed only for some menu
# entries.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS sudo)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "flatpak, git")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_RPM_PACKAGE_NAME ${SETUP_RPM_NAME})
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_RELEASE 1)
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Applications/System")
set(CPACK_RPM_PACKAGE_DESCRIPTION "${SETUP_DESCRIPTION}")

# Directories of the base system; the completion folders stay ours as well, so
# that erasing the package leaves none behind where no shell package owns them.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION
    /usr/share/man /usr/share/man/man1 /usr/share/licenses)
# CPack has no variable for Recommends, and CMake 3.25 drops its Suggests
# (it checks for weak dependencies with an rpm it never looks up): preamble
# lines are what rpmbuild reads.
set(CPACK_RPM_SPEC_MORE_DEFINE "Recommends: sudo, bash\nSuggests: flatpak, git")
set(CPACK_RPM_USER_FILELIST "%license /usr/share/licenses/${SETUP_RPM_NAME}/LICENSE")

include(CPack)
