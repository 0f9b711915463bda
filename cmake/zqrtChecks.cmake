# Checks of the library's outside: built and registered with the tests.
#
# Every public C header compiles on its own, twice in a row (include guard),
# as C99 and as C++17 with -Wall -Wextra -Wpedantic (-Werror when the build
# asks for it), as part of the normal build.  Class headers (ZQRT*.h) are
# C++ only and get the C++ half.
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
set(ZQRT_PEDANTIC -Wall -Wextra -Wpedantic ${ZQRT_WERROR_FLAG})
add_library(zqrt_header_check_c OBJECT ${ZQRT_HEADER_CHECK_C})
set_target_properties(zqrt_header_check_c PROPERTIES C_STANDARD 99 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
add_library(zqrt_header_check_cxx OBJECT ${ZQRT_HEADER_CHECK_CXX})
foreach(t zqrt_header_check_c zqrt_header_check_cxx)
  target_compile_options(${t} PRIVATE ${ZQRT_PEDANTIC})
  target_include_directories(${t} PRIVATE ${CMAKE_SOURCE_DIR}/rtxsrc)
endforeach()

# header-check: the above, and the headers' in-line fast paths as users'
# code compiles them: tests/c/inline_paths.c (as C99 and as C++17) and every
# class header together (C++17), with this build's compilers and, on the
# host, the other of GCC and Clang, at -O0, -Og, -O2 and -O3, with and
# without AddressSanitizer + UBSan, -Wall -Wextra -Wpedantic.  Any warning
# fails the check, whatever ZQRT_WERROR says: finding them is its purpose.
set(ZQRT_HC_COMPILERS "${CMAKE_C_COMPILER_ID}")
set(ZQRT_HC_CC_${CMAKE_C_COMPILER_ID} ${CMAKE_C_COMPILER})
set(ZQRT_HC_CXX_${CMAKE_C_COMPILER_ID} ${CMAKE_CXX_COMPILER})
if(NOT CMAKE_CROSSCOMPILING)
  if(CMAKE_C_COMPILER_ID STREQUAL "GNU")
    find_program(ZQRT_HC_OTHER_CC clang)
    find_program(ZQRT_HC_OTHER_CXX clang++)
    set(other Clang)
  else()
    find_program(ZQRT_HC_OTHER_CC gcc)
    find_program(ZQRT_HC_OTHER_CXX g++)
    set(other GNU)
  endif()
  if(ZQRT_HC_OTHER_CC AND ZQRT_HC_OTHER_CXX)
    list(APPEND ZQRT_HC_COMPILERS ${other})
    set(ZQRT_HC_CC_${other} ${ZQRT_HC_OTHER_CC})
    set(ZQRT_HC_CXX_${other} ${ZQRT_HC_OTHER_CXX})
  else()
    message(STATUS "header-check: no ${other} here, the in-line paths are checked with ${CMAKE_C_COMPILER_ID} only")
  endif()
endif()
set(ZQRT_HC_CLASSES ${ZQRT_HEADER_CHECK_DIR}/all_classes.cpp)
set(body "")
foreach(h ${ZQRT_HEADERS})
  get_filename_component(name ${h} NAME)
  if(name MATCHES "^ZQRT")
    string(APPEND body "#include \"${name}\"\n")
  endif()
endforeach()
file(GENERATE OUTPUT ${ZQRT_HC_CLASSES} CONTENT "${body}int zqrt_header_check_classes;\n")
set(ZQRT_HC_INLINE ${CMAKE_SOURCE_DIR}/tests/c/inline_paths.c)
set(ZQRT_HC_OUTPUTS)
foreach(id ${ZQRT_HC_COMPILERS})
  foreach(level O0 Og O2 O3)
    foreach(san plain san)
      set(flags -${level} -Wall -Wextra -Wpedantic -Werror -I${CMAKE_SOURCE_DIR}/rtxsrc)
      if(san STREQUAL "san")
        list(APPEND flags -fsanitize=address,undefined)
      endif()
      set(dir ${ZQRT_HEADER_CHECK_DIR}/${id}-${level}-${san})
      set(what "${id} -${level} ${san}")
      add_custom_command(OUTPUT ${dir}/inline_c.o
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${ZQRT_HC_CC_${id}} -x c -std=c99 ${flags} -c ${ZQRT_HC_INLINE} -o ${dir}/inline_c.o
        DEPENDS ${ZQRT_HC_INLINE} ${ZQRT_HEADERS}
        COMMENT "header-check: in-line paths as C99, ${what}" VERBATIM)
      add_custom_command(OUTPUT ${dir}/inline_cxx.o
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${ZQRT_HC_CXX_${id}} -x c++ -std=c++17 ${flags} -c ${ZQRT_HC_INLINE} -o ${dir}/inline_cxx.o
        DEPENDS ${ZQRT_HC_INLINE} ${ZQRT_HEADERS}
        COMMENT "header-check: in-line paths as C++17, ${what}" VERBATIM)
      add_custom_command(OUTPUT ${dir}/classes.o
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${ZQRT_HC_CXX_${id}} -std=c++17 ${flags} -c ${ZQRT_HC_CLASSES} -o ${dir}/classes.o
        DEPENDS ${ZQRT_HC_CLASSES} ${ZQRT_HEADERS}
        COMMENT "header-check: class headers, ${what}" VERBATIM)
      list(APPEND ZQRT_HC_OUTPUTS ${dir}/inline_c.o ${dir}/inline_cxx.o ${dir}/classes.o)
    endforeach()
  endforeach()
endforeach()
add_custom_target(header-check DEPENDS zqrt_header_check_c zqrt_header_check_cxx ${ZQRT_HC_OUTPUTS})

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

# android_api: an ARM build's library links in an Android app at the API
# level it targets (ZQRT_ANDROID_API, else 23): every C and math library
# function it imports exists there.  The check reads the library's imports
# on the host; it lives in the tools beside the source tree, or give its
# path with -DZQRT_ANDROID_API_CHECK=...
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^arm" AND NOT ANDROID)
  find_file(ZQRT_ANDROID_API_CHECK android-api-check
    PATHS ${CMAKE_SOURCE_DIR}/../shared/tools NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  find_program(ZQRT_PYTHON3 python3)
  if(ZQRT_ANDROID_API_CHECK AND ZQRT_PYTHON3)
    if(ZQRT_ANDROID_API STREQUAL "")
      set(level 23)
    else()
      set(level ${ZQRT_ANDROID_API})
    endif()
    add_test(NAME android_api
      COMMAND ${ZQRT_PYTHON3} ${ZQRT_ANDROID_API_CHECK} $<TARGET_FILE:zqrt> ${level})
  else()
    message(STATUS "android-api-check not found: no android_api test")
  endif()
endif()

# libcxx_sources: the library and the class layer compile against LLVM's
# C++ library, the one the Android NDK ships (Debian's is of the NDK's age:
# floating-point std::from_chars, for one, is missing from both).  Needs a
# clang++ with libc++ installed; without, there is no such test.
if(NOT CMAKE_CROSSCOMPILING)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(ZQRT_LIBCXX_CXX ${CMAKE_CXX_COMPILER})
  else()
    find_program(ZQRT_LIBCXX_CXX clang++)
  endif()
  if(ZQRT_LIBCXX_CXX)
    file(WRITE ${CMAKE_BINARY_DIR}/libcxx-probe.cpp "#include <mutex>\nint main() { return 0; }\n")
    execute_process(COMMAND ${ZQRT_LIBCXX_CXX} -std=c++17 -stdlib=libc++ -fsyntax-only
                            ${CMAKE_BINARY_DIR}/libcxx-probe.cpp
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      add_test(NAME libcxx_sources
        COMMAND ${ZQRT_LIBCXX_CXX} -std=c++17 -stdlib=libc++ -fsyntax-only -Wall -Wextra
                ${ZQRT_WERROR_FLAG} -DZQRT_BUILDING -DZQRT_ANDROID_API=23
                -I${CMAKE_SOURCE_DIR}/rtxsrc ${ZQRT_SOURCES})
    else()
      message(STATUS "no LLVM C++ library for ${ZQRT_LIBCXX_CXX}: no libcxx_sources test")
    endif()
  endif()
endif()
