# The self-contained program's installed kind: the vomb that the tarball's install.sh and the .rpm
# install (scripts/pack-linux), since a portable vomb in a system folder would keep the first
# user's inputs beside itself for everyone.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledVariant.cmake)
vomb_installed_variant(linux-bundle-installed VOMB_LINUX_QT)
