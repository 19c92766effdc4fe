# Cross-builds 32-bit x86 Linux programs with Debian's cross compiler (g++-i686-linux-gnu): int,
# long, size_t and clock_t are 32 bits there, and CLOCKS_PER_SEC is 1,000,000.
#
# Every program is linked statically, so it needs no 32-bit C library on the machine that runs it:
# an x86-64 kernel runs it as it is. Where that kernel cannot run 32-bit programs, the lane gives
# I686_EMULATOR (qemu-i386) and the test programs run through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)

set(I686_EMULATOR "" CACHE STRING "The command that runs the 32-bit programs; empty: the kernel runs them")
if(I686_EMULATOR)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${I686_EMULATOR})
endif()
