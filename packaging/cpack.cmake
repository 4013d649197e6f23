# The Debian package (scripts/package runs CPack): one package holding the program folder under
# /usr/lib/prepdesk (a program's private files, as Debian places them; /opt is for programs
# from outside the distribution's rules) and the desktop integration under /usr. The bundled
# font stays out: the package depends on the distribution's copy.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME prepdesk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Prepdesk developers")
set(CPACK_PACKAGE_CONTACT "Prepdesk developers <prepdesk@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "study program and mock exams for a professional qualification")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop study program for learners preparing for a national professional-
qualification examination: practice by chapter and by law article, timed mock
papers marked automatically, a study plan and log, notes and progress charts.
The interface is Chinese. Each learner's progress is kept in their own data
folder (~/.local/share/prepdesk), which upgrades and removal leave alone.")

# Absolute destinations (/usr/bin, /usr/share) land below the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${PREPDESK_PACKAGE_PROGRAM_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX ${PREPDESK_PACKAGE_PROGRAM_DIR})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_COMPONENTS_ALL Unspecified desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Libraries the program links: computed by dpkg-shlibdeps. What it loads at run time by name
# (the menu movie's QML modules, the soundfont, the CJK font) is declared here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-layouts, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, timgm6mb-soundfont, fonts-wqy-microhei")
# Pages and help open in the desktop's programs when it has them; Qt's translations put its
# file dialogs into Chinese.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-translations-l10n")
include(CPack)
