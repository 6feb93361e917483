# Installation and the Debian package (cpack -G DEB in a Release build folder).
#
# The programs find PLDADM32.DLL in the real folder of their executable, so the three live
# together in a private folder and /usr/bin holds links to the programs.

set(PLDADD_APP_ID org.pldadd.pldadd CACHE STRING "Desktop and AppStream id of the desktop program")
set(PLDADD_PRIVATE_DIR lib/pldadd)
include(GNUInstallDirs)

install(TARGETS pldadd pldadd-cli RUNTIME DESTINATION ${PLDADD_PRIVATE_DIR})
install(TARGETS pldadm32 LIBRARY DESTINATION ${PLDADD_PRIVATE_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/bin)
foreach(program IN ITEMS pldadd pldadd-cli)
  file(RELATIVE_PATH target /${CMAKE_INSTALL_BINDIR} /${PLDADD_PRIVATE_DIR}/${program})
  file(CREATE_LINK ${target} ${CMAKE_BINARY_DIR}/packaging/bin/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/bin/${program} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# The icon is painted by the program; the theme's pictures are taken from that painting.
add_executable(pldadd-icons ${PROJECT_SOURCE_DIR}/packaging/WriteIcons.cpp)
target_link_libraries(pldadd-icons PRIVATE pldwizard)
set(PLDADD_ICON_DIR ${CMAKE_BINARY_DIR}/packaging/hicolor)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/icons.stamp
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${PLDADD_ICON_DIR}
                   COMMAND pldadd-icons ${PLDADD_ICON_DIR} ${PLDADD_APP_ID}
                   COMMAND ${CMAKE_COMMAND} -E touch ${CMAKE_BINARY_DIR}/packaging/icons.stamp
                   DEPENDS pldadd-icons
                   COMMENT "Painting the program icon for the icon theme")
add_custom_target(pldadd-icon-theme ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/icons.stamp)
install(DIRECTORY ${PLDADD_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

configure_file(${PROJECT_SOURCE_DIR}/packaging/pldadd.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/${PLDADD_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/pldadd.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${PLDADD_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PLDADD_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${PLDADD_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pldadd)
set(CPACK_PACKAGE_VENDOR "PLDADD maintainers")
set(CPACK_PACKAGE_CONTACT "PLDADD maintainers <maintainers@users.noreply.c-seed-8a373664.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "distributes application definitions to metering servers")
# Debian wants the long description in lines of under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION [[
The Pellucidor Application Assistant gathers application definitions for
the Pellucidor software-metering system (from a server, the predefined
applications table, the auto-discovery logs or a program file) and
distributes them, with their licence files, to every metering server of a
server group.

This package holds the desktop wizard pldadd, the command-line program
pldadd-cli and the administration library PLDADM32.DLL they load.]])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) works out the library packages the programs need.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
