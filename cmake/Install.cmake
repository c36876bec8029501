# Installation and the Debian package.
#
#   cmake --install BUILD [--prefix /usr]                  # everything, the sandbox included
#   cmake --install BUILD --component app                  # the application alone (the package's content)
#   cmake --install BUILD --component sandbox              # verdalo-sandbox and its data alone
#   cpack -G DEB --config BUILD/CPackConfig.cmake          # verdalo_<version>_<arch>.deb
#
# Layout (paths under the prefix):
#   LIBDIR/verdalo/verdalo_app, LIBDIR/verdalo/lib/{libtoolkit,libapp}.so
#       the runner finds lib/ beside its real path, so it must stay together;
#   BINDIR/verdalo_app -> ../LIBDIR/verdalo/verdalo_app (relative link);
#   BINDIR/verdalo-check (run path to LIBDIR/verdalo/lib, relative to its place),
#   BINDIR/verdalo-sandbox, DATADIR/verdalo-sandbox/demo.json;
#   DATADIR/applications, DATADIR/metainfo, DATADIR/icons/hicolor, MANDIR/man1.
include(GNUInstallDirs)

set(VDL_APP_ID "com.example.verdalo_app")
# The version as the application shows it: 1.1.2.4 -> "1.1.2+4".
set(VDL_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}+${PROJECT_VERSION_TWEAK}")
set(VDL_PROGRAM_LINK "verdalo_app")
set(VDL_VENDOR "Verdalo" CACHE STRING "Who makes and supports this build (package maintainer, metadata)")
set(VDL_CONTACT "Verdalo <suporte@verdalo.example.org>" CACHE STRING "Package maintainer address")
set(VDL_HOMEPAGE_URL "https://verdalo.example.org" CACHE STRING "Project home page")
set(VDL_BUGTRACKER_URL "https://verdalo.example.org/issues" CACHE STRING "Where users report problems")
set(VDL_VCS_BROWSER_URL "https://verdalo.example.org/source" CACHE STRING "Where the source code can be browsed")
set(VDL_CONTACT_URL "https://verdalo.example.org/contact" CACHE STRING "How users reach the makers")
set(VDL_SCREENSHOT_URL "https://verdalo.example.org/screenshots" CACHE STRING
    "Where data/screenshots/ is published (software centres fetch the images from there)")
set(VDL_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX licence expression of the application")

set(VDL_PRIVATE_DIR "${CMAKE_INSTALL_LIBDIR}/verdalo")
set(VDL_DATA_SOURCE "${CMAKE_SOURCE_DIR}/data")
set(VDL_DATA_OUT "${CMAKE_BINARY_DIR}/data")

# --- programs ---------------------------------------------------------------
install(TARGETS verdalo_app RUNTIME DESTINATION ${VDL_PRIVATE_DIR} COMPONENT app)
install(TARGETS toolkit toolkit_icu app LIBRARY DESTINATION ${VDL_PRIVATE_DIR}/lib COMPONENT app NAMELINK_SKIP)
file(RELATIVE_PATH VDL_LINK_TARGET "${CMAKE_INSTALL_FULL_BINDIR}"
     "${CMAKE_INSTALL_FULL_LIBDIR}/verdalo/verdalo_app")
file(MAKE_DIRECTORY ${VDL_DATA_OUT})
file(CREATE_LINK ${VDL_LINK_TARGET} ${VDL_DATA_OUT}/${VDL_PROGRAM_LINK} SYMBOLIC)
install(FILES ${VDL_DATA_OUT}/${VDL_PROGRAM_LINK} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
# The checker links the toolkit from the program's private lib/: its run path
# is relative, so the installed tree works wherever DESTDIR or the package puts it.
file(RELATIVE_PATH VDL_CHECK_LIB_PATH "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LIBDIR}/verdalo/lib")
set_target_properties(verdalo-check PROPERTIES INSTALL_RPATH "$ORIGIN/${VDL_CHECK_LIB_PATH}")
install(TARGETS verdalo-check RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
install(TARGETS verdalo-sandbox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT sandbox)
install(FILES ${CMAKE_SOURCE_DIR}/sandbox/data/demo.json
        DESTINATION ${CMAKE_INSTALL_DATADIR}/verdalo-sandbox COMPONENT sandbox)

# --- desktop entry and AppStream metadata, translated from po/ ----------------
find_program(VDL_MSGFMT msgfmt REQUIRED)
file(GLOB VDL_DESKTOP_PO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/po/*.po)
configure_file(${VDL_DATA_SOURCE}/${VDL_APP_ID}.desktop.in ${VDL_DATA_OUT}/${VDL_APP_ID}.desktop.in @ONLY)
configure_file(${VDL_DATA_SOURCE}/${VDL_APP_ID}.metainfo.xml.in ${VDL_DATA_OUT}/${VDL_APP_ID}.metainfo.xml.in @ONLY)
set(VDL_DESKTOP_FILE ${VDL_DATA_OUT}/${VDL_APP_ID}.desktop)
set(VDL_METAINFO_FILE ${VDL_DATA_OUT}/${VDL_APP_ID}.metainfo.xml)
add_custom_command(
  OUTPUT ${VDL_DESKTOP_FILE}
  COMMAND ${VDL_MSGFMT} --desktop --template ${VDL_DATA_OUT}/${VDL_APP_ID}.desktop.in
          -d ${CMAKE_SOURCE_DIR}/po -o ${VDL_DESKTOP_FILE}
  DEPENDS ${VDL_DATA_OUT}/${VDL_APP_ID}.desktop.in ${VDL_DESKTOP_PO_FILES} ${CMAKE_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the desktop entry"
  VERBATIM)
add_custom_command(
  OUTPUT ${VDL_METAINFO_FILE}
  COMMAND ${VDL_MSGFMT} --xml --template ${VDL_DATA_OUT}/${VDL_APP_ID}.metainfo.xml.in
          -d ${CMAKE_SOURCE_DIR}/po -o ${VDL_METAINFO_FILE}
  DEPENDS ${VDL_DATA_OUT}/${VDL_APP_ID}.metainfo.xml.in ${VDL_DESKTOP_PO_FILES} ${CMAKE_SOURCE_DIR}/po/LINGUAS
  COMMENT "Translating the AppStream metadata"
  VERBATIM)

# --- manual pages, from the programs' own help text ---------------------------
find_program(VDL_HELP2MAN help2man)
set(VDL_MAN_PAGES "")
if(VDL_HELP2MAN)
  set(VDL_MAN_OUT ${CMAKE_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${VDL_MAN_OUT})
  foreach(manual "verdalo-check|app|check the service contract with the application's own code"
               "verdalo-sandbox|sandbox|local HTTPS sandbox of the Verdalo service")
    string(REPLACE "|" ";" manual "${manual}")
    list(GET manual 0 tool)
    list(GET manual 1 component)
    list(GET manual 2 summary)
    add_custom_command(
      OUTPUT ${VDL_MAN_OUT}/${tool}.1.gz
      # Sanitizer builds: the help run must not fail on a leak report.
      # Sections the help text has no place for (EXIT STATUS, SEE ALSO) come from data/<tool>.h2m.
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
              ${VDL_HELP2MAN} --no-info --no-discard-stderr --section=1
              --version-string=${VDL_VERSION} --name=${summary}
              --include=${VDL_DATA_SOURCE}/${tool}.h2m
              --output=${VDL_MAN_OUT}/${tool}.1 $<TARGET_FILE:${tool}>
      COMMAND gzip -9nf ${VDL_MAN_OUT}/${tool}.1
      DEPENDS ${tool} ${VDL_DATA_SOURCE}/${tool}.h2m
      COMMENT "Writing the manual page of ${tool}"
      VERBATIM)
    list(APPEND VDL_MAN_PAGES ${VDL_MAN_OUT}/${tool}.1.gz)
    install(FILES ${VDL_MAN_OUT}/${tool}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${component})
  endforeach()
else()
  message(WARNING "help2man not found: the manual pages are not built (scripts/install-deps.sh installs it)")
endif()

# The application's own page is written by hand: it has no help text to run.
configure_file(${VDL_DATA_SOURCE}/verdalo_app.1.in ${CMAKE_BINARY_DIR}/man/verdalo_app.1 @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/man/verdalo_app.1.gz
  COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/verdalo_app.1 > ${CMAKE_BINARY_DIR}/man/verdalo_app.1.gz
  DEPENDS ${CMAKE_BINARY_DIR}/man/verdalo_app.1
  VERBATIM)
list(APPEND VDL_MAN_PAGES ${CMAKE_BINARY_DIR}/man/verdalo_app.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/verdalo_app.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT app)

add_custom_target(desktop_data ALL DEPENDS ${VDL_DESKTOP_FILE} ${VDL_METAINFO_FILE} ${VDL_MAN_PAGES})

install(FILES ${VDL_DESKTOP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
install(FILES ${VDL_METAINFO_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)
install(FILES ${VDL_DATA_SOURCE}/icons/${VDL_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
install(FILES ${VDL_DATA_SOURCE}/icons/${VDL_APP_ID}-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps COMPONENT app)
# PNG renditions of the icon at the usual sizes (scripts/render-app-icon.sh): the
# window icon is taken from them, so start-up never loads the SVG loader for it.
set(VDL_APP_ICON_PNG_SIZES 16 24 32 48 64 128 256)
foreach(size IN LISTS VDL_APP_ICON_PNG_SIZES)
  install(FILES ${VDL_DATA_SOURCE}/icons/png/${VDL_APP_ID}-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VDL_APP_ID}.png COMPONENT app)
endforeach()

# The build tree mirrors the installed icon folder, so the runner shows its
# window icon from bundle/ too.
foreach(icon "scalable|${VDL_APP_ID}.svg" "symbolic|${VDL_APP_ID}-symbolic.svg")
  string(REPLACE "|" ";" icon "${icon}")
  list(GET icon 0 size)
  list(GET icon 1 name)
  configure_file(${VDL_DATA_SOURCE}/icons/${name} ${VDL_BUNDLE_DIR}/share/icons/hicolor/${size}/apps/${name} COPYONLY)
endforeach()
foreach(size IN LISTS VDL_APP_ICON_PNG_SIZES)
  configure_file(${VDL_DATA_SOURCE}/icons/png/${VDL_APP_ID}-${size}.png
                 ${VDL_BUNDLE_DIR}/share/icons/hicolor/${size}x${size}/apps/${VDL_APP_ID}.png COPYONLY)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/Packaging.cmake)
