# Where `cmake --install` puts everything, and the Debian packages CPack makes
# of it: "zombie-defence" (the game) and "zombie-defence-server".
include(GNUInstallDirs)
set(ZD_MAINTAINER "Kestu game studio <maintainers@users.noreply.c-seed-f8c24348.example>")
set(ZD_SYSTEMD_UNIT_DIR "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" CACHE PATH "Where the server's systemd unit goes")
set(desktop ${ZD_ROOT}/apps/zombie-defence/desktop)

# Each package's copyright and changelog, where Debian looks for them.
configure_file(${ZD_ROOT}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${CMAKE_BINARY_DIR}/packaging/changelog)
function(zd_install_package_docs package component)
  install(FILES ${ZD_ROOT}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endfunction()

# Man pages go in compressed, as Debian keeps them.
function(zd_install_man_page page component)
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[0-9]$" section ${name})
  install(CODE "execute_process(COMMAND gzip -9nc \"${page}\" OUTPUT_FILE \"${CMAKE_BINARY_DIR}/packaging/${name}.gz\")"
          COMPONENT ${component})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
          COMPONENT ${component})
endfunction()

# The game.
install(TARGETS zombie-defence RUNTIME DESTINATION ${ZD_GAME_BINDIR} COMPONENT game)
install(DIRECTORY ${ZD_ROOT}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zombie-defence COMPONENT game
        PATTERN README.md EXCLUDE)
install(FILES ${desktop}/com.kestu.zombiedefence.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${desktop}/com.kestu.zombiedefence.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
foreach(size 16 32 48 64 128 256)
  install(FILES ${ZD_ROOT}/assets/icons/hicolor/${size}x${size}/zombie-defence.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT game)
endforeach()
install(FILES ${ZD_ROOT}/assets/icons/zombie-defence.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT game)
zd_install_package_docs(zombie-defence game)
set(server_man)
foreach(page ${ZD_MAN_PAGES})
  if(page MATCHES "server")
    list(APPEND server_man ${page})
  else()
    zd_install_man_page(${page} game)
  endif()
endforeach()

# The server, with its service.
if(TARGET zombie-defence-server)
  install(TARGETS zombie-defence-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
  if(ZD_SYSTEMD_UNIT)
    install(FILES ${ZD_SYSTEMD_UNIT} DESTINATION ${ZD_SYSTEMD_UNIT_DIR} COMPONENT server)
  endif()
  if(ZD_SERVER_ENV_EXAMPLE)
    install(FILES ${ZD_SERVER_ENV_EXAMPLE} DESTINATION ${CMAKE_INSTALL_FULL_SYSCONFDIR}/default
            RENAME zombie-defence-server COMPONENT server)
  endif()
  foreach(page ${server_man})
    zd_install_man_page(${page} server)
  endforeach()
  zd_install_package_docs(zombie-defence-server server)
endif()

# cpack -G DEB (scripts/package.sh): one package per component, their library
# dependencies read off the programs by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME zombie-defence)
set(CPACK_PACKAGE_VENDOR Kestu)
set(CPACK_PACKAGE_CONTACT "${ZD_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${ZD_ROOT}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game)
if(TARGET zombie-defence-server)
  list(APPEND CPACK_COMPONENTS_ALL server)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZD_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://kestu.example/zombie-defence")
set(CPACK_DEBIAN_GAME_PACKAGE_NAME zombie-defence)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-noto-core, fonts-nanum")
set(CPACK_COMPONENT_GAME_DESCRIPTION "idle zombie-defence game
A swordsman and a magician hold the summoner's magic circle against waves
of zombies. Kills pay gold; gold, gems and devil buy stat levels, monsters
and treasures. Special games (a run, a summoning, a raid, the god's
messages) play in the same battle scene. Progress is kept on the computer.")
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME zombie-defence-server)
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_SERVER_PACKAGE_CONTROL_EXTRA ${ZD_ROOT}/packaging/server/conffiles)
set(CPACK_COMPONENT_SERVER_DESCRIPTION "reference game server for Summoner's Last Stand
The server the game checks the time with, uploads its progress to and takes
its gifts from, on SQLite or PostgreSQL, over HTTP or HTTPS. It comes with a
systemd unit that runs it under a dynamic user with its data in
/var/lib/zombie-defence-server.")
include(CPack)
