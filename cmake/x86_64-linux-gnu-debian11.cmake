# The self-contained Linux program: this machine's clang against a Debian 11 system made by
# scripts/debian-root, whose glibc 2.31 is the newest the programs then need, and a static Qt built
# against the same system (scripts/build-qt linux). The programs carry libstdc++ and libgcc.
#
# VOMB_LINUX_QT is that Qt's folder; its Debian 11 system lies beside it as sysroot/. Qt's own
# build names the system alone, as VOMB_SYSROOT.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET x86_64-linux-gnu)
set(CMAKE_CXX_COMPILER_TARGET x86_64-linux-gnu)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VOMB_LINUX_QT VOMB_SYSROOT)
if(NOT VOMB_SYSROOT AND VOMB_LINUX_QT)
  get_filename_component(VOMB_SYSROOT ${VOMB_LINUX_QT}/../sysroot ABSOLUTE)
endif()
if(NOT VOMB_SYSROOT)
  message(FATAL_ERROR "the Debian 11 system: -DVOMB_LINUX_QT=QT (scripts/build-qt linux prints it)")
endif()
set(CMAKE_SYSROOT ${VOMB_SYSROOT})
if(VOMB_LINUX_QT)
  set(CMAKE_FIND_ROOT_PATH ${VOMB_LINUX_QT})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${VOMB_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    "${VOMB_SYSROOT}/usr/lib/x86_64-linux-gnu/pkgconfig:${VOMB_SYSROOT}/usr/share/pkgconfig")

# libstdc++ and libgcc inside the programs, whatever versions of them a system has.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
# The X session libraries link statically (scripts/build-qt linux keeps only their archives in
# the system), and so do their own dependencies, which their archives do not name: libSM's
# client ids come from libuuid, libICE's random numbers from libbsd, whose digests are libmd's;
# libxcb-image's helpers are libxcb-util's, which Qt may name before it. At the end of every link.
set(_vomb_archives "-l:libxcb-util.a -l:libuuid.a -l:libbsd.a -l:libmd.a")
set(CMAKE_C_STANDARD_LIBRARIES_INIT ${_vomb_archives})
set(CMAKE_CXX_STANDARD_LIBRARIES_INIT ${_vomb_archives})

# Qt's build tools (moc, rcc, uic) come from the host's Qt, whose CMake files Debian keeps in its
# multiarch folder.
set(QT_HOST_PATH /usr)
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
