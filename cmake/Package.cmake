# The Debian package: `cpack -G DEB` in the build folder (scripts/package.sh) makes
# kalmio_VERSION_ARCH.deb with the programs, their desktop files and manual pages. The
# libraries it needs come from dpkg-shlibdeps; what is loaded at run time (the window
# system's platform plugin, the SQLite driver of the archive) is named here.
string(TIMESTAMP KALMIO_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog.in
               ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz
  COMMAND ${KALMIO_GZIP} -9 -n -f -k ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.gz ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kalmio)
set(CPACK_PACKAGE_VENDOR "The KALMIO developers")
set(CPACK_PACKAGE_CONTACT "KALMIO developers <developers@kalmio.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "statistics for coating-thickness gauges and field-strength meters")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "KALMIO reads the stored readings of KORA coating-thickness gauges and
FLUXIO magnetic field-strength meters over a serial port and evaluates
them: count, minimum, maximum, mean, standard deviation and tolerances,
shown as a data list, statistics, a line chart and a bar chart. Readings
are kept in .mes files, printed, exported as PDF or CSV, and measured
online. kalmio-cli does the same from a terminal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kalmio.org/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-sqlite")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dseg, libreoffice-writer, python3-uno, libqt6sql6-psql")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
# Installing (and packing) builds only what is installed, not the tests and benchmarks;
# scripts/package.sh builds the installed targets first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
