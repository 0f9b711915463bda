# The reference manual (target docs, only where Doxygen is found):
#   cmake --build build --target docs        HTML in build/docs/html
#   cmake --build build --target docs-check  the same, then every exported
#                                            name must be documented
# A documentation warning stops the build unless ZQRT_DOCS_WARN_AS_ERROR
# says otherwise (NO, YES or FAIL_ON_WARNINGS, Doxygen's WARN_AS_ERROR).
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: no docs target")
  return()
endif()

set(ZQRT_DOCS_WARN_AS_ERROR FAIL_ON_WARNINGS CACHE STRING
    "Doxygen's WARN_AS_ERROR for the docs target")
set(ZQRT_DOCS_DIR ${CMAKE_BINARY_DIR}/docs)
file(GLOB ZQRT_DOCS_PAGES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/*.md)
list(FILTER ZQRT_DOCS_PAGES EXCLUDE REGEX "/README\\.md$")
set(ZQRT_DOCS_SOURCES ${ZQRT_HEADERS} ${ZQRT_DOCS_PAGES} ${CMAKE_SOURCE_DIR}/docs/groups.dox)
string(REPLACE ";" " " ZQRT_DOCS_INPUT "${ZQRT_DOCS_SOURCES}")
configure_file(${CMAKE_SOURCE_DIR}/docs/Doxyfile.in ${ZQRT_DOCS_DIR}/Doxyfile @ONLY)

add_custom_command(OUTPUT ${ZQRT_DOCS_DIR}/html/index.html ${ZQRT_DOCS_DIR}/xml/index.xml
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZQRT_DOCS_DIR}/html ${ZQRT_DOCS_DIR}/xml
  COMMAND ${DOXYGEN_EXECUTABLE} ${ZQRT_DOCS_DIR}/Doxyfile
  DEPENDS ${ZQRT_DOCS_SOURCES} ${CMAKE_SOURCE_DIR}/docs/Doxyfile.in
  WORKING_DIRECTORY ${ZQRT_DOCS_DIR}
  COMMENT "Building the reference manual in ${ZQRT_DOCS_DIR}/html"
  VERBATIM)
add_custom_target(docs DEPENDS ${ZQRT_DOCS_DIR}/html/index.html)

find_package(Python3 COMPONENTS Interpreter QUIET)
if(Python3_FOUND)
  add_custom_target(docs-check
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/check-docs.py
            --nm ${CMAKE_NM} --lib $<TARGET_FILE:zqrt> --xml ${ZQRT_DOCS_DIR}/xml
            --headers ${CMAKE_SOURCE_DIR}/rtxsrc
    DEPENDS docs zqrt
    COMMENT "Checking that every exported name is documented"
    VERBATIM)
endif()
