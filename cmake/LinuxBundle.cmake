# The self-contained program's installed kind, which keeps the inputs in the user's data folder
# wherever it is: the vomb that the tarball's install.sh and the .rpm install (scripts/pack-linux),
# since a portable vomb in a system folder would keep the first user's inputs beside itself for
# everyone. A build of its own (the preset linux-bundle-installed) in installed/ of this build, run
# as a step of this one.
include(ExternalProject)
set(_vomb_installed_dir ${PROJECT_BINARY_DIR}/installed)
# Always built: it is the same sources, so any change here is one there.
ExternalProject_Add(vomb_installed
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${_vomb_installed_dir}
  CONFIGURE_COMMAND ${CMAKE_COMMAND} --preset linux-bundle-installed -S ${PROJECT_SOURCE_DIR}
                    -B ${_vomb_installed_dir} -G ${CMAKE_GENERATOR} -DVOMB_LINUX_QT=${VOMB_LINUX_QT}
  INSTALL_COMMAND ""
  BUILD_ALWAYS TRUE
  BUILD_BYPRODUCTS ${_vomb_installed_dir}/vomb)
