# Installing the toolkit: programs in bin/, the hand model in share/handview-vr/, the
# public headers under include/handview-vr/ with their folder names, the libraries as
# libhandview-vr-<folder>.a, a CMake package (find_package(HandviewVR)) with targets
# HandviewVR::<folder>, HandviewVR::kernel and HandviewVR::host, and a pkg-config file.
#
# What a folder keeps to itself lives in its internal/ sub-folder (for the host: its
# fronts, input and peripherals, the browser's front among them) and is not installed; no
# installed header includes it. The
# sources build as C++20, while a program using the toolkit needs only C++17: the
# targets ask for that much and no -std= flag is handed on.
include(CMakePackageConfigHelpers)

set(toolkit_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/${TOOLKIT_NAME})
set(toolkit_data_dir ${CMAKE_INSTALL_DATADIR}/${TOOLKIT_NAME})
set(toolkit_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})

# The kernel's folders, then the utility glove driver, the emulated PC and its Linux host
# (KERNEL_FOLDERS and LIBRARY_FOLDERS of the top CMakeLists.txt).
foreach(lib IN LISTS LIBRARY_FOLDERS)
  set_target_properties(${lib} PROPERTIES OUTPUT_NAME ${TOOLKIT_NAME}-${lib} EXPORT_NAME ${lib})
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${toolkit_include_dir}>)
  target_compile_features(${lib} INTERFACE cxx_std_17)
  add_library(${PROJECT_NAME}::${lib} ALIAS ${lib})
  install(DIRECTORY ${lib}/ DESTINATION ${toolkit_include_dir}/${lib}
          FILES_MATCHING PATTERN "*.h"
          PATTERN "internal" EXCLUDE)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/generated/host/version.h DESTINATION ${toolkit_include_dir}/host)
# The kernel in one include, at the top of the include folder.
install(FILES ${CMAKE_SOURCE_DIR}/hvr.h DESTINATION ${toolkit_include_dir})

# The whole kernel in one name.
add_library(toolkit_kernel INTERFACE)
set_target_properties(toolkit_kernel PROPERTIES EXPORT_NAME kernel)
target_link_libraries(toolkit_kernel INTERFACE ${KERNEL_FOLDERS})
add_library(${PROJECT_NAME}::kernel ALIAS toolkit_kernel)

install(TARGETS ${LIBRARY_FOLDERS} toolkit_kernel EXPORT ${PROJECT_NAME}Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT ${PROJECT_NAME}Targets NAMESPACE ${PROJECT_NAME}::
        DESTINATION ${toolkit_cmake_dir})
# The package's components: the library folders and kernel.
set(TOOLKIT_COMPONENTS ${LIBRARY_FOLDERS} kernel)
configure_package_config_file(cmake/package-config.cmake.in
  ${CMAKE_BINARY_DIR}/${PROJECT_NAME}Config.cmake INSTALL_DESTINATION ${toolkit_cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/${PROJECT_NAME}ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/${PROJECT_NAME}Config.cmake
        ${CMAKE_BINARY_DIR}/${PROJECT_NAME}ConfigVersion.cmake DESTINATION ${toolkit_cmake_dir})

# pkg-config: the prefix is found from the .pc file's own place, so an installed tree can
# be moved. Libraries highest first, as a static link needs them.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
# The host's own libraries go in Libs, not Requires, whose Cflags would hand SDL's flags
# to every program although no installed header needs them.
set(pc_link_order host ui devices render display colour files segments objects glove pc math)
foreach(lib IN LISTS LIBRARY_FOLDERS)
  if(NOT lib IN_LIST pc_link_order)
    message(FATAL_ERROR "install.cmake: the library ${lib} has no place in pc_link_order")
  endif()
endforeach()
set(pc_libs "")
foreach(lib IN LISTS pc_link_order)
  string(APPEND pc_libs " -l${TOOLKIT_NAME}-${lib}")
endforeach()
find_package(PkgConfig REQUIRED)
pkg_check_modules(host_libraries REQUIRED sdl2 libpng zlib)
set(pc_host_libs "")
foreach(dir IN LISTS host_libraries_LIBRARY_DIRS)
  if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    string(APPEND pc_host_libs " -L${dir}")
  endif()
endforeach()
foreach(lib IN LISTS host_libraries_LIBRARIES)
  string(APPEND pc_host_libs " -l${lib}")
endforeach()
configure_file(cmake/toolkit.pc.in ${CMAKE_BINARY_DIR}/${TOOLKIT_NAME}.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${TOOLKIT_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Programs, their manual pages and the hand model they show. The examples are not
# installed as programs (their names would be too generic for a shared bin/): their
# sources go with the documentation, as Debian keeps examples.
install(TARGETS handview glovedump gloveview glovetrack RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(GLOB model_files ${CMAKE_SOURCE_DIR}/data/*.fig ${CMAKE_SOURCE_DIR}/data/*.plg
     ${CMAKE_SOURCE_DIR}/data/*.map)
install(FILES ${model_files} DESTINATION ${toolkit_data_dir})

# Compressed as Debian wants them (gzip -9n: no name or time stamp, so the same bytes
# every build); man finds either form.
set(toolkit_gzipped "")
function(toolkit_gzip source output)
  add_custom_command(OUTPUT ${output} COMMAND gzip -9nc ${source} > ${output}
                     DEPENDS ${source} VERBATIM)
  set(toolkit_gzipped ${toolkit_gzipped} ${output} PARENT_SCOPE)
endfunction()
set(man_pages "")
foreach(program handview glovedump gloveview glovetrack)
  toolkit_gzip(${CMAKE_SOURCE_DIR}/docs/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
  list(APPEND man_pages ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/man)
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The documentation folder: the README, the tutorial, the guide, the file formats, the
# gallery and the naming note with their pictures, the licence in Debian's copyright
# format, the package's change log, and the examples' sources.
set(toolkit_doc_dir ${CMAKE_INSTALL_DATADIR}/doc/${TOOLKIT_NAME})
toolkit_gzip(${CMAKE_SOURCE_DIR}/packaging/debian/changelog ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_target(toolkit_docs ALL DEPENDS ${toolkit_gzipped})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/tutorial.md
        ${CMAKE_SOURCE_DIR}/docs/first-world.png ${CMAKE_SOURCE_DIR}/docs/guide.md
        ${CMAKE_SOURCE_DIR}/docs/file-formats.md ${CMAKE_SOURCE_DIR}/docs/examples.md
        ${CMAKE_SOURCE_DIR}/docs/naming.md ${CMAKE_SOURCE_DIR}/packaging/debian/copyright
        ${CMAKE_BINARY_DIR}/changelog.gz
        DESTINATION ${toolkit_doc_dir})
# The guide's and the gallery's pictures, beside the pages that show them.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/guide ${CMAKE_SOURCE_DIR}/docs/examples
        DESTINATION ${toolkit_doc_dir} FILES_MATCHING PATTERN "*.png")
file(GLOB example_sources ${CMAKE_SOURCE_DIR}/examples/*.cpp)
install(FILES ${example_sources} DESTINATION ${toolkit_doc_dir}/examples)
