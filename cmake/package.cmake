# The Debian package: `cpack -G DEB` in the build folder makes handview-vr_<version>_<arch>.deb
# with everything `cmake --install` puts in place, under /usr.
set(CPACK_PACKAGE_NAME ${TOOLKIT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
set(CPACK_PACKAGE_VENDOR "The handview-vr developers")
set(CPACK_PACKAGE_CONTACT "handview-vr developers <handview-vr@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "${PROJECT_DESCRIPTION}\n The programs handview, glovedump, gloveview and glovetrack, the hand\n model, and the kernel as static libraries with headers, a CMake package\n (find_package(HandviewVR)) and a pkg-config file (handview-vr).")
# What the programs load at run time. Building against the libraries also needs the
# development packages of SDL2 and libpng, suggested below.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-2.0-0 (>= 2.26), libpng16-16 (>= 1.6), zlib1g, libstdc++6 (>= 12), libgcc-s1, libc6 (>= 2.34)")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libsdl2-dev, libpng-dev, cmake, g++")
set(CPACK_GENERATOR DEB)
include(CPack)
