# Cross-builds big-endian 64-bit IBM Z (s390x) Linux programs with Debian's cross compiler
# (g++-s390x-linux-gnu): the one target CI checks that stores the high byte of a number first.
# The test programs, linked statically, run through qemu's user-mode emulator (Debian's qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(CROSS_TRIPLET s390x-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x)
