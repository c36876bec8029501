# The Debian package: `cpack -G DEB` in the build folder writes
# verdalo_<version>_<arch>.deb with the application and verdalo-check. The
# sandbox is a development aid and stays out of it.
set(VDL_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/data/debian)

# Debian wants its copyright file and a compressed changelog in the package's
# documentation folder (changelog.gz: the package is native, with no Debian
# revision).
set(VDL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/verdalo)
set(VDL_CHANGELOG ${CMAKE_BINARY_DIR}/data/changelog.gz)
string(TIMESTAMP VDL_CHANGELOG_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
configure_file(${VDL_PACKAGING_DIR}/changelog.in ${CMAKE_BINARY_DIR}/data/changelog.Debian @ONLY)
add_custom_command(
  OUTPUT ${VDL_CHANGELOG}
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/data/changelog.Debian > ${VDL_CHANGELOG}
  DEPENDS ${CMAKE_BINARY_DIR}/data/changelog.Debian
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${VDL_CHANGELOG})
configure_file(${VDL_PACKAGING_DIR}/copyright.in ${CMAKE_BINARY_DIR}/data/copyright @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/data/copyright ${VDL_CHANGELOG} DESTINATION ${VDL_DOC_DIR} COMPONENT app)

set(CPACK_PACKAGE_NAME verdalo)
set(CPACK_PACKAGE_VERSION ${VDL_VERSION})
set(CPACK_PACKAGE_VENDOR "${VDL_VENDOR}")
set(CPACK_PACKAGE_CONTACT "${VDL_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the waste-guide service")
set(CPACK_PACKAGE_DESCRIPTION
    "Verdalo signs in to the waste-guide service, lets the user pick a company\n\
and a working profile, and shows the transport guides of waste sent for\n\
recycling page by page, each guide's detail and the service's reference\n\
catalogs (guide states, LER codes, treatment operations, groups and flows).\n\
It speaks SOAP 1.1 over HTTPS and checks every answer against a strict\n\
contract. The package also holds verdalo-check, a command-line contract\n\
checker for support staff.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY verdalo)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL app)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME verdalo)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VDL_HOMEPAGE_URL}")
# Library dependencies come from dpkg-shlibdeps. Two are loaded at run time,
# so no library link shows them: glib-networking (GIO's TLS module) and
# librsvg2-common (GdkPixbuf's SVG loader, which GTK only recommends; every
# icon the package ships is SVG).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "glib-networking, librsvg2-common")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hicolor-icon-theme, adwaita-icon-theme")
# libtoolkit and libapp are private to the program (found through its run path);
# dpkg-shlibdeps must look for them beside it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/bundle/lib")
# Without this the unpacked tree's folders get the build user's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
