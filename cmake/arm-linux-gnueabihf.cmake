# Cross build for 32-bit ARM Linux (hard-float EABI) with Debian's
# g++-arm-linux-gnueabihf; test programs run under qemu-arm.
#
#   cmake -S . -B build-arm -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
#   cmake --build build-arm && ctest --test-dir build-arm
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(ZQRT_ARM_TRIPLE arm-linux-gnueabihf)
set(ZQRT_ARM_SYSROOT /usr/${ZQRT_ARM_TRIPLE})

set(CMAKE_C_COMPILER ${ZQRT_ARM_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${ZQRT_ARM_TRIPLE}-g++)

# Look for libraries and headers in the ARM tree only; programs (pkg-config,
# nm, ...) come from the host.
set(CMAKE_FIND_ROOT_PATH ${ZQRT_ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# ctest, add_custom_command and try_run start target programs through this.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-L;${ZQRT_ARM_SYSROOT})
