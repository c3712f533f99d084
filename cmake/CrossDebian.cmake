# What every cross build with a Debian cross compiler shares; the toolchain files set the
# processor, the GNU triplet and the qemu user-mode emulator first.
set(CMAKE_C_COMPILER ${VOMB_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${VOMB_CROSS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${VOMB_CROSS_TRIPLET})
set(CMAKE_CROSSCOMPILING_EMULATOR ${VOMB_CROSS_EMULATOR})

# Headers and libraries of the target come from the multiarch folders of this system; programs
# (moc and the other build tools) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VOMB_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VOMB_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} /)

# Static programs need no target root under the emulator (see VOMB_STATIC_LINK in the tests). A
# build with the window (-DVOMB_STATIC_LINK=OFF) links Qt's shared libraries instead; the
# emulator finds them, and the target's loader, where Debian's multiarch installed them.
if(NOT DEFINED VOMB_STATIC_LINK)
  set(VOMB_STATIC_LINK ON)
endif()
if(VOMB_STATIC_LINK)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
# Qt's build tools (moc) come from the host's Qt.
set(QT_HOST_PATH /usr)
