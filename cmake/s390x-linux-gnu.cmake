# Cross build for IBM Z (s390x), a big-endian processor, with Debian's cross compiler
# (g++-s390x-linux-gnu): proves that the data file's byte order does not follow the processor's.
# See aarch64-linux-gnu.cmake.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(VOMB_CROSS_TRIPLET s390x-linux-gnu)
set(VOMB_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake)
