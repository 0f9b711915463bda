# install: public headers under include/zqrt, both libraries, the CMake
# package (find_package(zqrt) -> zqrt::zqrt, zqrt::zqrt_static) and zqrt.pc.
include(CMakePackageConfigHelpers)

set(ZQRT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zqrt)

install(TARGETS zqrt zqrt_static EXPORT zqrtTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Internal headers (*Priv.h) stay in the source tree.
install(FILES ${ZQRT_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zqrt)
install(EXPORT zqrtTargets NAMESPACE zqrt:: DESTINATION ${ZQRT_CMAKE_DIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/zqrtConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zqrtConfig.cmake
  INSTALL_DESTINATION ${ZQRT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zqrtConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zqrtConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/zqrtConfigVersion.cmake
        DESTINATION ${ZQRT_CMAKE_DIR})

# zqrt.pc finds the prefix from its own place, so that an install with
# `cmake --install build --prefix DIR` works wherever DIR is.
set(ZQRT_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH ZQRT_PC_TO_PREFIX /zqrt-prefix/${ZQRT_PC_DIR} /zqrt-prefix)
string(REGEX REPLACE "/$" "" ZQRT_PC_TO_PREFIX "${ZQRT_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zqrt.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zqrt.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zqrt.pc DESTINATION ${ZQRT_PC_DIR})
