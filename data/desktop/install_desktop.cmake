# Runs at install time (install(SCRIPT)): writes the desktop entries with the
# commands' absolute paths under the prefix being installed to, and the man
# page names of the programs' commands.
foreach(var KAVRO_DESKTOP_TEMPLATES KAVRO_INSTALL_TREE KAVRO_INSTALL_BINDIR KAVRO_INSTALL_DATADIR KAVRO_MAN_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "${var} is not set")
  endif()
endforeach()
set(KAVRO_BINDIR "${CMAKE_INSTALL_PREFIX}/${KAVRO_INSTALL_BINDIR}")
set(KAVRO_TREE "${CMAKE_INSTALL_PREFIX}/${KAVRO_INSTALL_TREE}")
cmake_path(NORMAL_PATH KAVRO_TREE)
string(REGEX REPLACE "(.)/$" "\\1" KAVRO_TREE "${KAVRO_TREE}")
# The file names are the application ids the programs give the desktop
# (QGuiApplication::setDesktopFileName), so a dock groups a running window
# with its entry; StartupWMClass in each names the window class.
foreach(template KavroQ350 Q350Config Lumera)
  set(target "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KAVRO_INSTALL_DATADIR}/applications/example.kavro.${template}.desktop")
  message(STATUS "Installing: ${target}")
  configure_file("${KAVRO_DESKTOP_TEMPLATES}/${template}.desktop.in" "${target}" @ONLY)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${target}")
endforeach()
# kavro.1 describes the three programs.
set(mandir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${KAVRO_MAN_DIR}")
foreach(alias kavro-lumera kavro-q350config)
  file(REMOVE "${mandir}/${alias}.1.gz")
  file(CREATE_LINK "kavro.1.gz" "${mandir}/${alias}.1.gz" SYMBOLIC)
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${mandir}/${alias}.1.gz")
endforeach()
