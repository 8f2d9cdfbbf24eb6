# The reference of every public call: doxygen over the installed headers (those of the
# library folders outside internal/, hvr.h and the generated host/version.h), written to
# <build>/docs/reference/html by the docs target. make install copies it to
# share/doc/handview-vr/reference once the docs target has been built, and skips it
# otherwise (cmake --build build --target docs first, then install).
set(DOCS_HEADERS ${CMAKE_SOURCE_DIR}/hvr.h ${CMAKE_BINARY_DIR}/generated/host/version.h)
foreach(lib IN LISTS LIBRARY_FOLDERS)
  file(GLOB_RECURSE lib_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${lib}/*.h)
  list(FILTER lib_headers EXCLUDE REGEX "/internal/")
  list(APPEND DOCS_HEADERS ${lib_headers})
endforeach()
list(JOIN DOCS_HEADERS " " DOCS_INPUT)
set(DOCS_OUTPUT_DIR ${CMAKE_BINARY_DIR}/docs/reference)
configure_file(${CMAKE_SOURCE_DIR}/docs/Doxyfile.in ${CMAKE_BINARY_DIR}/docs/Doxyfile @ONLY)

find_program(DOXYGEN_EXECUTABLE doxygen)
if(DOXYGEN_EXECUTABLE)
  add_custom_command(OUTPUT ${DOCS_OUTPUT_DIR}/html/index.html
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DOCS_OUTPUT_DIR}
    COMMAND ${DOXYGEN_EXECUTABLE} ${CMAKE_BINARY_DIR}/docs/Doxyfile
    DEPENDS ${DOCS_HEADERS} ${CMAKE_BINARY_DIR}/docs/Doxyfile
    COMMENT "The HTML reference of the public headers (docs/reference/html)" VERBATIM)
  add_custom_target(docs DEPENDS ${DOCS_OUTPUT_DIR}/html/index.html)
else()
  add_custom_target(docs
    COMMAND ${CMAKE_COMMAND} -E echo
            "docs: doxygen was not found (Debian: apt-get install doxygen); no reference built"
    COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
  message(STATUS "doxygen not found: the docs target (the HTML reference) is not available")
endif()
# Only the generated pages are optional: present when the docs target has run.
install(DIRECTORY ${DOCS_OUTPUT_DIR}/html/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${TOOLKIT_NAME}/reference OPTIONAL)
