# The Qt and libjpeg-turbo the Windows programs are built against: the
# prefix scripts/windows-qt.sh cross-builds from the archive's own sources
# (the link "current" in its cache folder), and libzip, the prefix of
# scripts/windows-libzip.sh, with the host's Qt tools (moc,
# rcc, uic) of the same version doing the generating.

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(cache $ENV{XDG_CACHE_HOME})
else()
  set(cache $ENV{HOME}/.cache)
endif()
set(ZACHET_WINDOWS_QT ${cache}/zachet/windows-qt/current CACHE PATH
    "Qt and libjpeg-turbo for Windows, made by scripts/windows-qt.sh")
set(ZACHET_WINDOWS_LIBZIP ${cache}/zachet/windows-libzip/current CACHE PATH
    "libzip for Windows, made by scripts/windows-libzip.sh")
unset(cache)

if(NOT EXISTS ${ZACHET_WINDOWS_QT}/lib/cmake/Qt6/Qt6Config.cmake OR
   NOT EXISTS ${ZACHET_WINDOWS_QT}/lib/libjpeg.a)
  message(FATAL_ERROR
    "Нет Qt для Windows в ${ZACHET_WINDOWS_QT}.\n"
    "Сначала выполните\n"
    "  bash scripts/windows-qt.sh\n"
    "(он соберёт Qt и libjpeg-turbo из исходников архива), затем повторите настройку.")
endif()

if(NOT EXISTS ${ZACHET_WINDOWS_LIBZIP}/lib/pkgconfig/libzip.pc)
  message(FATAL_ERROR
    "Нет libzip для Windows в ${ZACHET_WINDOWS_LIBZIP}.\n"
    "Сначала выполните\n"
    "  bash scripts/windows-libzip.sh\n"
    "(он соберёт libzip из исходников архива), затем повторите настройку.")
endif()

# The toolchain searches libraries and headers only under its root paths;
# pkg-config finds only the Windows libzip.
list(APPEND CMAKE_FIND_ROOT_PATH ${ZACHET_WINDOWS_QT} ${ZACHET_WINDOWS_LIBZIP})
set(ENV{PKG_CONFIG_LIBDIR} ${ZACHET_WINDOWS_LIBZIP}/lib/pkgconfig)
set(QT_HOST_PATH /usr CACHE PATH "The host's Qt, whose tools the build runs")
file(GLOB host_info /usr/lib/*/cmake/Qt6HostInfo/Qt6HostInfoConfig.cmake)
list(GET host_info 0 host_info)
cmake_path(GET host_info PARENT_PATH host_info)
cmake_path(GET host_info PARENT_PATH host_cmake)
set(QT_HOST_PATH_CMAKE_DIR ${host_cmake} CACHE PATH "The host Qt's CMake files")
unset(host_info)
unset(host_cmake)
