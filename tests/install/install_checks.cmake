# Checks of what an installation holds: the desktop entry, the AppStream metainfo and the manual
# pages pass their validators, an install into a temporary DESTDIR holds exactly the expected
# files, and the installed program starts with the source and build folders out of reach.

set(install_checks ${CMAKE_CURRENT_SOURCE_DIR}/install)
set(packaging ${PROJECT_SOURCE_DIR}/packaging)

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)

add_test(NAME install_desktop_entry
    COMMAND ${DESKTOP_FILE_VALIDATE} ${packaging}/fogarel-inventario.desktop)
add_test(NAME install_metainfo
    COMMAND ${APPSTREAMCLI} validate --no-net
        ${PROJECT_BINARY_DIR}/packaging/com.fogarel.inventario.metainfo.xml)
foreach(page fogarel fogarel-passwd)
    add_test(NAME install_manpage_${page}
        COMMAND ${install_checks}/check-manpage ${packaging}/${page}.1)
endforeach()
foreach(check files start)
    add_test(NAME install_${check}
        COMMAND ${install_checks}/check-install ${check} ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
endforeach()
set_tests_properties(install_desktop_entry install_metainfo install_files install_start
    install_manpage_fogarel install_manpage_fogarel-passwd PROPERTIES LABELS install TIMEOUT 120)
