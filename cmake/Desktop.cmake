# The programs at home on a Linux desktop: desktop entry, icons, file types, AppStream
# metadata, manual pages written from the programs' own help texts, bash completion.
set(KALMIO_APP_ID org.kalmio.Kalmio)
set(KALMIO_LINUX ${CMAKE_CURRENT_SOURCE_DIR}/packaging/linux)
string(TIMESTAMP KALMIO_RELEASE_DATE "%Y-%m-%d" UTC)

find_program(KALMIO_GZIP gzip REQUIRED)

# kalmio(1), kalmio-cli(1), kalmio-sim(1)
set(KALMIO_MAN_PAGES)
function(kalmio_manual_page target summary)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/man/${target}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> -DNAME=${target} "-DSUMMARY=${summary}"
            -DVERSION=${PROJECT_VERSION} -DGZIP=${KALMIO_GZIP} -DOUTPUT=${page} ${ARGN}
            -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake
    DEPENDS ${target} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/ManPage.cmake
    COMMENT "Manual page ${target}(1)"
    VERBATIM)
  set(KALMIO_MAN_PAGES ${KALMIO_MAN_PAGES} ${page} PARENT_SCOPE)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()

if(TARGET kalmio)
  kalmio_manual_page(kalmio "statistics for KORA coating-thickness gauges and FLUXIO field-strength meters")
  target_compile_definitions(kalmio PRIVATE KALMIO_APP_ID="${KALMIO_APP_ID}")

  install(FILES ${KALMIO_LINUX}/${KALMIO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${KALMIO_LINUX}/${KALMIO_APP_ID}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  install(FILES ${KALMIO_LINUX}/kalmio-48.png RENAME ${KALMIO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps)
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/src/gui/resources/kalmio-256.png RENAME ${KALMIO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
  install(FILES ${KALMIO_LINUX}/${KALMIO_APP_ID}.mime.xml RENAME ${KALMIO_APP_ID}.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
  configure_file(${KALMIO_LINUX}/${KALMIO_APP_ID}.metainfo.xml.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${KALMIO_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KALMIO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  # The help pages beside the program's other data (the program carries them as well).
  file(GLOB KALMIO_HELP_PAGES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/gui/resources/help/*.html)
  install(FILES ${KALMIO_HELP_PAGES} DESTINATION ${CMAKE_INSTALL_DATADIR}/kalmio/help)
endif()
if(TARGET kalmio-cli)
  kalmio_manual_page(kalmio-cli "evaluate, export and transfer the readings of KORA and FLUXIO instruments"
                     -DWITH_COMMANDS=ON)
  install(FILES ${KALMIO_LINUX}/kalmio-cli.bash-completion RENAME kalmio-cli
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()
if(TARGET kalmio-sim)
  kalmio_manual_page(kalmio-sim "instrument simulator on a pseudo-terminal, for tests and demonstrations")
endif()
add_custom_target(manual_pages ALL DEPENDS ${KALMIO_MAN_PAGES})
