# The Qt and libjpeg-turbo the Windows programs are built against: the
# prefix scripts/windows-qt.sh cross-builds from the archive's own sources
# (the link "current" in its cache folder), with the host's Qt tools (moc,
# rcc, uic) of the same version doing the generating.

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(cache $ENV{XDG_CACHE_HOME})
else()
  set(cache $ENV{HOME}/.cache)
endif()
set(ZACHET_WINDOWS_QT ${cache}/zachet/windows-qt/current CACHE PATH
    "Qt and libjpeg-turbo for Windows, made by scripts/windows-qt.sh")
unset(cache)

if(NOT EXISTS ${ZACHET_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake OR
   NOT EXISTS ${ZACHET_WINDOWS_QT}/lib/libjpeg.a)
  message(FATAL_ERROR
    "Нет Qt для Windows в ${ZACHET_WINDOWS_QT}.\n"
    "Сначала выполните\n"
    "  bash scripts/windows-qt.sh\n"
    "(он соберёт Qt и libjpeg-turbo из исходников архива), затем повторите настройку.")
endif()

# The toolchain searches libraries and headers only under its root paths.
list(APPEND CMAKE_FIND_ROOT_PATH ${ZACHET_WINDOWS_QT})
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools the build runs")
file(GLOB host_info /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake)
list(GET host_info 0 host_info)
cmake_path(GET host_info PARENT_PATH host_info)
cmake_path(GET host_info PARENT_PATH host_cmake)
set(QT_HOST_PATH_CMAKE_DIR ${host_cmake} CACHE PATH "The host Qt's CMake files")
unset(host_info)
unset(host_cmake)
