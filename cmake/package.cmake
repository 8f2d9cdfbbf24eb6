# The Debian package: `cpack -G DEB` in a build folder configured with
# -DCMAKE_INSTALL_PREFIX=/usr makes handview-vr_<version>_<arch>.deb with everything
# `cmake --install` puts in place. The build's prefix is compiled in (the host's fallback
# model folder) and chooses the library folder (Debian's multiarch lib/<triplet> under
# /usr), so cpack refuses a build made for another prefix rather than package programs
# that look for their data where the package does not put it.
set(CPACK_PACKAGE_NAME ${TOOLKIT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_VENDOR "The handview-vr developers")
set(CPACK_PACKAGE_CONTACT "handview-vr developers <handview-vr@users.noreply.example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The summary is the first line of the Description field; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The programs handview (a jointed 3-D hand seen by a head-tracked eye),\nglovedump, gloveview and glovetrack (data-glove utilities), their manual\npages, the hand model, and the kernel as static libraries with headers, a\nCMake package (find_package(HandviewVR)) and a pkg-config file\n(handview-vr).")
# What the programs load at run time. Building against the libraries also needs the
# development packages of SDL2 and libpng, suggested below.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.26), libpng16-16 (>= 1.6), zlib1g, libstdc++6 (>= 12), libgcc-s1, libc6 (>= 2.34)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsdl2-dev, libpng-dev, cmake, g++")
set(CPACK_GENERATOR DEB)
set(TOOLKIT_BUILD_PREFIX ${CMAKE_INSTALL_PREFIX})
configure_file(${CMAKE_SOURCE_DIR}/cmake/package-check.cmake.in
               ${CMAKE_BINARY_DIR}/package-check.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/package-check.cmake)
include(CPack)
