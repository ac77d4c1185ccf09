# `cmake --install` and `cpack -G DEB`: the program in games/ (linked from bin/), the built-in resources (the
# tree the build copies beside the program as resources/, without the font, which comes
# from Debian's fonts-wqy-microhei) in share/towerstack/, plus the
# desktop entry, hicolor icons, AppStream metainfo and the man page. The game's assets
# travel in the built-in package (resources/packages/DefaultPackage).
#
# Two components, each its own .deb: `towerstack` (the game) and `leaderboard` (the
# towerstack-leaderboard service in sbin/, its man page and systemd unit), so the game's
# package does not pull in the service's libraries.
include(GNUInstallDirs)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME towerstack)

set(TOWERSTACK_APP_ID net.towerstack.TowerStack)
set(TOWERSTACK_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(TOWERSTACK_PACKAGING_OUT ${PROJECT_BINARY_DIR}/packaging)

configure_file(${TOWERSTACK_PACKAGING_DIR}/${TOWERSTACK_APP_ID}.metainfo.xml
               ${TOWERSTACK_PACKAGING_OUT}/${TOWERSTACK_APP_ID}.metainfo.xml @ONLY)
configure_file(${TOWERSTACK_PACKAGING_DIR}/towerstack.6 ${TOWERSTACK_PACKAGING_OUT}/towerstack.6 @ONLY)
# Debian wants manual pages and changelogs compressed, reproducibly (-n: no name or time).
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(OUTPUT ${TOWERSTACK_PACKAGING_OUT}/towerstack.6.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${TOWERSTACK_PACKAGING_OUT}/towerstack.6
                   DEPENDS ${TOWERSTACK_PACKAGING_DIR}/towerstack.6 VERBATIM)
add_custom_command(OUTPUT ${TOWERSTACK_PACKAGING_OUT}/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nc ${TOWERSTACK_PACKAGING_DIR}/changelog > ${TOWERSTACK_PACKAGING_OUT}/changelog.gz
                   DEPENDS ${TOWERSTACK_PACKAGING_DIR}/changelog)
add_custom_target(towerstack-packaging ALL DEPENDS ${TOWERSTACK_PACKAGING_OUT}/towerstack.6.gz
                                                   ${TOWERSTACK_PACKAGING_OUT}/changelog.gz)

set(TOWERSTACK_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/towerstack)
# Debian keeps games in games/; bin/towerstack links to it so the usual PATH finds it. The
# program finds share/towerstack from its real location, through the link.
install(TARGETS towerstack RUNTIME DESTINATION games)
file(CREATE_LINK ../games/towerstack ${TOWERSTACK_PACKAGING_OUT}/towerstack SYMBOLIC)
install(FILES ${TOWERSTACK_PACKAGING_OUT}/towerstack DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY $<TARGET_FILE_DIR:towerstack>/resources/ DESTINATION ${TOWERSTACK_DATA_DESTINATION}
        PATTERN fonts EXCLUDE PATTERN README.md EXCLUDE)
install(FILES ${TOWERSTACK_PACKAGING_DIR}/${TOWERSTACK_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TOWERSTACK_PACKAGING_OUT}/${TOWERSTACK_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${TOWERSTACK_PACKAGING_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${TOWERSTACK_PACKAGING_OUT}/towerstack.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${TOWERSTACK_PACKAGING_DIR}/copyright ${TOWERSTACK_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/towerstack)

# The service finds the game as ../games/towerstack from sbin/ (see its --game).
install(TARGETS towerstack-leaderboard RUNTIME DESTINATION ${CMAKE_INSTALL_SBINDIR} COMPONENT leaderboard)
configure_file(${TOWERSTACK_PACKAGING_DIR}/towerstack-leaderboard.8 ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.8 @ONLY)
add_custom_command(OUTPUT ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.8.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.8
                   DEPENDS ${TOWERSTACK_PACKAGING_DIR}/towerstack-leaderboard.8 VERBATIM)
add_custom_target(towerstack-leaderboard-packaging ALL DEPENDS ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.8.gz)
install(FILES ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.8.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man8
        COMPONENT leaderboard)
# The unit is for the package's prefix.
set(TOWERSTACK_UNIT_SBINDIR /usr/${CMAKE_INSTALL_SBINDIR})
configure_file(${TOWERSTACK_PACKAGING_DIR}/towerstack-leaderboard.service
               ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.service @ONLY)
install(FILES ${TOWERSTACK_PACKAGING_OUT}/towerstack-leaderboard.service DESTINATION lib/systemd/system
        COMPONENT leaderboard)
install(FILES ${TOWERSTACK_PACKAGING_DIR}/copyright ${TOWERSTACK_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/towerstack-leaderboard COMPONENT leaderboard)

set(CPACK_PACKAGE_NAME towerstack)
set(CPACK_PACKAGE_VENDOR "TowerStack developers")
set(CPACK_PACKAGE_CONTACT "TowerStack developers <towerstack@towerstack.net>")
# Each package's first description line is its summary (CPack would put one summary on both).
set(TOWERSTACK_SUMMARY "tower-stacking game with a swinging crane")
set(CPACK_PACKAGE_DESCRIPTION "A room hangs from a swinging crane; drop it and land it on the room below.\n\
Landing near the centre builds a combo that steadies the tower, a wide miss\n\
costs a life. Plays with mouse, touch, keyboard or gamepad, in Simplified\n\
Chinese, Traditional Chinese or English.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The mixer and curl are opened at run time, so dpkg-shlibdeps does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei, libsdl2-mixer-2.0-0, libcurl4")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL towerstack leaderboard)
set(CPACK_DEBIAN_TOWERSTACK_PACKAGE_NAME towerstack)
set(CPACK_DEBIAN_TOWERSTACK_DESCRIPTION "${TOWERSTACK_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_LEADERBOARD_PACKAGE_NAME towerstack-leaderboard)
set(CPACK_DEBIAN_LEADERBOARD_PACKAGE_SECTION net)
# It verifies replays with this very build of the game; Redis may run on another machine.
set(CPACK_DEBIAN_LEADERBOARD_PACKAGE_DEPENDS "towerstack (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LEADERBOARD_PACKAGE_SUGGESTS redis-server)
set(CPACK_DEBIAN_LEADERBOARD_DESCRIPTION "online leaderboard service for TowerStack\n\
An HTTP service in front of Redis: guest accounts, boards, and scores that\n\
count only once a verifier has played the run's replay back with the game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
