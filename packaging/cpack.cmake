# The Debian package (cpack -G DEB) and the source tarball
# (cpack --config CPackSourceConfig.cmake). Build the package from a tree
# configured with the /usr prefix: scripts/build-package.sh does it.

set(CPACK_PACKAGE_NAME zachet)
set(CPACK_PACKAGE_VENDOR "The Zachet developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Russian-language quiz on office programs for school classes")
set(CPACK_PACKAGE_DESCRIPTION
"Zachet (Зачёт) tests a pupil's knowledge of a spreadsheet, a paint program
and a word processor at three levels: a pre-test, an intermediate test and a
final test. Some questions and answers are pictures. The results of final
tests are appended to a result log in the pupil's own folder.
.
The quiz speaks Russian. Its launcher is zachet.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# Install with DESTDIR so that the launcher's place is the real one when the
# desktop entries are written, and /etc stays /etc.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${ZACHET_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beside the libraries it links: the fonts the windows were laid out for and
# Qt's own Russian texts. The window icons are compiled in as PNGs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, qt6-translations-l10n")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/conffiles.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME zachet-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git$" "/\\\\.git/" "^${PROJECT_SOURCE_DIR}/build/" "^${PROJECT_SOURCE_DIR}/run/")

include(CPack)
