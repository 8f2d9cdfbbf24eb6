# Installing the toolkit: programs in bin/, the hand model in share/handview-vr/, headers
# under include/handview-vr/ with their folder names, the libraries as
# libhandview-vr-<folder>.a, a CMake package (find_package(HandviewVR)) with targets
# HandviewVR::<folder>, HandviewVR::kernel and HandviewVR::host, and a pkg-config file.
include(CMakePackageConfigHelpers)

set(toolkit_include_dir ${CMAKE_INSTALL_INCLUDEDIR}/${TOOLKIT_NAME})
set(toolkit_data_dir ${CMAKE_INSTALL_DATADIR}/${TOOLKIT_NAME})
set(toolkit_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/${PROJECT_NAME})

# The kernel's folders, then the utility glove driver, the emulated PC and its Linux host.
set(kernel_libraries math objects segments files colour render display ui devices)
set(toolkit_libraries ${kernel_libraries} glove pc host)
foreach(lib IN LISTS toolkit_libraries)
  set_target_properties(${lib} PROPERTIES OUTPUT_NAME ${TOOLKIT_NAME}-${lib} EXPORT_NAME ${lib})
  target_include_directories(${lib} INTERFACE $<INSTALL_INTERFACE:${toolkit_include_dir}>)
  target_compile_features(${lib} PUBLIC cxx_std_20)
  add_library(${PROJECT_NAME}::${lib} ALIAS ${lib})
  install(DIRECTORY ${lib}/ DESTINATION ${toolkit_include_dir}/${lib}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/generated/host/version.h DESTINATION ${toolkit_include_dir}/host)

# The whole kernel in one name.
add_library(toolkit_kernel INTERFACE)
set_target_properties(toolkit_kernel PROPERTIES EXPORT_NAME kernel)
target_link_libraries(toolkit_kernel INTERFACE ${kernel_libraries})
add_library(${PROJECT_NAME}::kernel ALIAS toolkit_kernel)

install(TARGETS ${toolkit_libraries} toolkit_kernel EXPORT ${PROJECT_NAME}Targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT ${PROJECT_NAME}Targets NAMESPACE ${PROJECT_NAME}::
        DESTINATION ${toolkit_cmake_dir})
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
set(pc_libs "")
foreach(lib IN ITEMS host ui devices render display colour files segments objects glove pc math)
  string(APPEND pc_libs " -l${TOOLKIT_NAME}-${lib}")
endforeach()
configure_file(cmake/toolkit.pc.in ${CMAKE_BINARY_DIR}/${TOOLKIT_NAME}.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/${TOOLKIT_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Programs and the hand model they show.
set(installed_programs handview glovedump gloveview glovetrack glove_hand stereo_view first_world)
foreach(program IN LISTS installed_programs)
  if(TARGET ${program})
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
file(GLOB model_files ${CMAKE_SOURCE_DIR}/data/*.fig ${CMAKE_SOURCE_DIR}/data/*.plg
     ${CMAKE_SOURCE_DIR}/data/*.map)
install(FILES ${model_files} DESTINATION ${toolkit_data_dir})

# The tutorial and its program, for reading beside the installed toolkit.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/tutorial.md
        ${CMAKE_SOURCE_DIR}/docs/first-world.png ${CMAKE_SOURCE_DIR}/examples/first_world.cpp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TOOLKIT_NAME})
