# The Debian package, made by `cpack -G DEB` in a build configured for the prefix /usr
# (tools/package-deb.sh): what `cmake --install` puts in place, plus the files Debian wants of
# every package in /usr/share/doc/tellorin (added by StagePackage.cmake). The version is the
# project's; the newest entry of the changelog must name it.
file(READ ${CMAKE_CURRENT_LIST_DIR}/changelog tellorin_changelog)
if(NOT tellorin_changelog MATCHES "^tellorin \\(([^)]+)\\)")
    message(FATAL_ERROR "dist/debian/changelog does not start with an entry for tellorin")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "dist/debian/changelog names version ${CMAKE_MATCH_1}, the project ${PROJECT_VERSION}: add an entry")
endif()
# The package's Maintainer field, for a packager to name a real person and address.
set(TELLORIN_DEBIAN_MAINTAINER "The Tellorin developers <tellorin@users.invalid>" CACHE STRING
    "Maintainer of the Debian package: a name and an e-mail address in <>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tellorin)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TELLORIN_DEBIAN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | mate-screensaver | xfce4-screensaver, swayidle, qtwayland5")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "animated, textured solar system screen saver")
set(CPACK_PACKAGE_DESCRIPTION "\
Tellorin shows the Sun, the nine planets from Mercury to Pluto, the Moon,
Saturn's ring and a sky of stars, drawn with OpenGL. The camera follows one
planet after another, and translucent panels show a title, the date and time,
the featured planet's physical data and a close-up of it.

It runs as a saver of XScreenSaver and of MATE's and Xfce's screen savers,
under swayidle on Wayland compositors such as sway, and on its own full
screen, in a window or as its settings dialog.")
# Directories the install creates are the system's usual ones, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StagePackage.cmake)
set(CPACK_TELLORIN_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR})
include(CPack)
