# The Debian package (cpack -G DEB). Build it from a tree configured with
# the /usr prefix and Debian's build flags: scripts/package.sh does it.
# The source tarball comes from git (scripts/source-tarball.sh), not from
# cpack's source generator, which would also take untracked files.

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
# Beside the libraries it links: the fonts the windows were laid out for,
# a proportional face that fontconfig picks for sans-serif (Qt's default
# font; with Liberation alone it picks Liberation Mono), Qt's own Russian
# texts. The window icons are compiled in as PNGs.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, fonts-dejavu-core, qt6-translations-l10n")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/debian/conffiles.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles @ONLY)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_BINARY_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
