# Checks of the library's outside: built and registered with the tests.
#
# header-check: every public C header compiles on its own, twice in a row
# (include guard), as C99 and as C++17 with -Wall -Wextra -Wpedantic -Werror.
# Class headers (ZQRT*.h) are C++ only and get the C++ half.
set(ZQRT_HEADER_CHECK_DIR ${CMAKE_BINARY_DIR}/header-check)
set(ZQRT_HEADER_CHECK_C)
set(ZQRT_HEADER_CHECK_CXX)
foreach(h ${ZQRT_HEADERS})
  get_filename_component(name ${h} NAME_WE)
  set(body "#include \"${name}.h\"\n#include \"${name}.h\"\nint zqrt_header_check_${name};\n")
  if(NOT name MATCHES "^ZQRT")
    file(GENERATE OUTPUT ${ZQRT_HEADER_CHECK_DIR}/${name}.c CONTENT "${body}")
    list(APPEND ZQRT_HEADER_CHECK_C ${ZQRT_HEADER_CHECK_DIR}/${name}.c)
  endif()
  file(GENERATE OUTPUT ${ZQRT_HEADER_CHECK_DIR}/${name}.cpp CONTENT "${body}")
  list(APPEND ZQRT_HEADER_CHECK_CXX ${ZQRT_HEADER_CHECK_DIR}/${name}.cpp)
endforeach()
set(ZQRT_PEDANTIC -Wall -Wextra -Wpedantic -Werror)
add_library(zqrt_header_check_c OBJECT ${ZQRT_HEADER_CHECK_C})
set_target_properties(zqrt_header_check_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
add_library(zqrt_header_check_cxx OBJECT ${ZQRT_HEADER_CHECK_CXX})
foreach(t zqrt_header_check_c zqrt_header_check_cxx)
  target_compile_options(${t} PRIVATE ${ZQRT_PEDANTIC})
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/rtxsrc)
endforeach()
add_custom_target(header-check DEPENDS zqrt_header_check_c zqrt_header_check_cxx)

# exports: the shared library exports the API and nothing else.
find_program(ZQRT_BASH bash REQUIRED)
add_test(NAME exports
  COMMAND ${ZQRT_BASH} ${CMAKE_SOURCE_DIR}/cmake/check-exports.sh
          ${CMAKE_NM} $<TARGET_FILE:zqrt> ${CMAKE_SOURCE_DIR}/rtxsrc)

# class_headers_c: each class header (C++ only) stops a C compile with its
# own message instead of failing somewhere inside.
add_test(NAME class_headers_c
  COMMAND ${ZQRT_BASH} -c "for h in \"$1\"/ZQRT*.h; do
      case $h in *Priv.h) continue ;; esac
      out=$(\"$0\" -fsyntax-only -x c -I\"$1\" \"$h\" 2>&1) &&
        { echo \"$h compiles as C\"; exit 1; }
      grep -q 'declares C++ classes' <<<\"$out\" ||
        { echo \"$h: $out\"; exit 1; }
    done; echo 'class headers refuse C'"
    ${CMAKE_C_COMPILER} ${CMAKE_SOURCE_DIR}/rtxsrc)
