# Read by cpack once per generator: the install components each package holds
# (see cmake/packaging.cmake and cmake/cpack.cmake).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL tool man_gz debian)
elseif(CPACK_GENERATOR STREQUAL "RPM")
  set(CPACK_COMPONENTS_ALL tool man_gz zsh rpm)
endif()
