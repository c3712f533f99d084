# Cross build for 64-bit ARM with Debian's cross compiler (g++-aarch64-linux-gnu), against the
# arm64 libraries of Debian's multiarch (libgtest-dev:arm64, libmpfr-dev:arm64, and Qt 6 for the
# window where qt6-base-dev:arm64 is installed, as scripts/setup does). Without the window the
# programs link statically; with it, Qt's shared libraries, which qemu-aarch64 loads from the
# multiarch folders. Either way no arm64 root is needed; CTest and test discovery run them
# through it.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VOMB_CROSS_TRIPLET aarch64-linux-gnu)
set(VOMB_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake)
