# The Debian package of the app, built by CPack (scripts/package runs it). It holds what the
# install rules install (the executable, the desktop entry, the icons, the metainfo) and the
# package's own documents; nothing of the local radio network, unless OLVANI_PACKAGE_NETWORK
# is on, which puts the network into a second package, olvani-fm-network.
#
# Library dependencies come from dpkg-shlibdeps; what the app loads at run time without
# linking it is named here: Qt's QML modules and platform plugins, GStreamer's plugins and
# libsoup (the stream's http source opens it itself), the fonts of the views. The package
# test checks that every library the started program has loaded comes from these.
include(GNUInstallDirs)

option(OLVANI_PACKAGE_NETWORK "Also package the local radio network (olvani-fm-network)" OFF)
set(OLVANI_PACKAGE_MAINTAINER "Olvani FM <app@olvani.invalid>"
    CACHE STRING "Maintainer field of the Debian package")

set(OLVANI_PACKAGE_RUNTIME_DEPENDS
  qml6-module-qtqml qml6-module-qtqml-workerscript qml6-module-qtqml-models
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qt5compat-graphicaleffects qml6-module-qtquick-dialogs
  qml6-module-qt-labs-folderlistmodel qt6-translations-l10n qt6-qpa-plugins
  # Qt's X11 plugin opens it for the pointer shapes of the desktop's cursor theme
  libxcursor1
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-pulseaudio libsoup-3.0-0
  fonts-dejavu-core fonts-material-design-icons-iconfont)
list(JOIN OLVANI_PACKAGE_RUNTIME_DEPENDS ", " _olvani_depends)

# The documents every Debian package carries: copyright and a compressed changelog.
set(_olvani_doc ${CMAKE_BINARY_DIR}/package-doc)
file(MAKE_DIRECTORY ${_olvani_doc})
file(WRITE ${_olvani_doc}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Olvani FM

Files: *
Copyright: 2026 Olvani FM
License: no-licence-yet
 No licence has been chosen for this program yet; all rights are reserved.
")
string(TIMESTAMP _olvani_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${_olvani_doc}/changelog
"olvani-fm (${PROJECT_VERSION}) unstable; urgency=medium

  * Built from the project's sources.

 -- ${OLVANI_PACKAGE_MAINTAINER}  ${_olvani_date}
")
# gzip -n: no name or time stamp in the file, as Debian asks.
execute_process(COMMAND gzip -9nf ${_olvani_doc}/changelog)
install(FILES ${_olvani_doc}/copyright ${_olvani_doc}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/olvani-fm)
# The manual page: what the program reads besides its window (proxies, preferences).
execute_process(COMMAND gzip -9nc ${CMAKE_CURRENT_LIST_DIR}/olvani-fm.1
  OUTPUT_FILE ${_olvani_doc}/olvani-fm.1.gz)
install(FILES ${_olvani_doc}/olvani-fm.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME olvani-fm)
set(CPACK_PACKAGE_VENDOR "Olvani FM")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${OLVANI_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Internetradio der Sender von Olvani FM")
set(CPACK_PACKAGE_DESCRIPTION
  "Live-Radio der Sender von Olvani FM mit Senderliste und Live-Status,\n"
  "Sendeplan und zuletzt gehörten Titeln, Musikwünschen, einer Wetterkarte\n"
  "Deutschlands und einer versteckten analogen Senderskala. Zeigt im\n"
  "Medien-Bedienfeld des Desktops (MPRIS), was läuft.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${_olvani_depends})
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
# Directories that other packages own keep their usual modes.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(OLVANI_PACKAGE_NETWORK AND TARGET olvani-api-server)
  # The network as its own package: its programs and scripts in one folder, where
  # olvani-network finds them (--build-dir), and a starter on the PATH.
  set(_olvani_net ${CMAKE_INSTALL_LIBDIR}/olvani-fm-network)
  install(TARGETS olvani-api-server olvani-source olvani-request-admin
    RUNTIME DESTINATION ${_olvani_net}/network COMPONENT network)
  install(PROGRAMS ${PROJECT_SOURCE_DIR}/network/olvani-network
    ${PROJECT_SOURCE_DIR}/network/olvani-network-ctl
    DESTINATION ${_olvani_net}/network COMPONENT network)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/network/data
    DESTINATION ${_olvani_net}/network COMPONENT network)
  file(WRITE ${_olvani_doc}/olvani-network
    "#!/bin/sh\nexec /usr/${_olvani_net}/network/olvani-network --build-dir /usr/${_olvani_net} \"$@\"\n")
  install(PROGRAMS ${_olvani_doc}/olvani-network DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT network)
  install(FILES ${_olvani_doc}/copyright ${_olvani_doc}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/olvani-fm-network COMPONENT network)

  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL Unspecified network)
  set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME olvani-fm)
  set(CPACK_DEBIAN_NETWORK_PACKAGE_NAME olvani-fm-network)
  set(CPACK_DEBIAN_NETWORK_PACKAGE_SECTION sound)
  set(CPACK_DEBIAN_NETWORK_PACKAGE_DEPENDS
    "icecast2, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, curl")
  # Each package's description brings its own first line; CPack would put the one summary
  # above both.
  set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION
    "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
  set(CPACK_DEBIAN_NETWORK_DESCRIPTION "Lokales Radionetz von Olvani FM\n"
    "Icecast 2 mit einem Testsender je Station und der API-Server des\n"
    "Radionetzes, auf dem Loopback. Der Befehl olvani-network startet alles.")
  string(JOIN "" CPACK_DEBIAN_NETWORK_DESCRIPTION ${CPACK_DEBIAN_NETWORK_DESCRIPTION})
endif()

include(CPack)
