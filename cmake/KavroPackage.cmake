# The Debian packages (build-package.sh runs cpack on a Release build):
#
#   kavro-keyboards      the programs, their data, the commands, the desktop
#                        integration and the udev rule (components programs,
#                        data, udev)
#   kavro-keyboards-sim  kbsim, the keyboard simulator, for testers (sim)
#
# Version from project(); dependencies from the binaries (dpkg-shlibdeps).

# Each package carries its copyright file and changelog (a source install
# gets them too, under share/doc). The packages are native (the version has
# no Debian revision), so the changelog is changelog.gz.
string(TIMESTAMP kavro_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
foreach(pkg kavro-keyboards kavro-keyboards-sim)
  if(pkg STREQUAL "kavro-keyboards")
    set(component data)
  else()
    set(component sim)
  endif()
  set(PACKAGE ${pkg})
  set(VERSION ${PROJECT_VERSION})
  set(DATE ${kavro_changelog_date})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/${pkg}/changelog @ONLY)
  set(changelog ${CMAKE_BINARY_DIR}/packaging/${pkg}/changelog)
  add_custom_command(OUTPUT ${changelog}.gz
    COMMAND ${KAVRO_GZIP} -9nc ${changelog} > ${changelog}.gz
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(kavro_changelog_${component} ALL DEPENDS ${changelog}.gz)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${pkg} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kavro-keyboards)
set(CPACK_PACKAGE_VENDOR Kavro)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Kavro keyboard suite maintainers <maintainers@kavro.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs data udev sim)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENT_PROGRAMS_GROUP keyboards)
set(CPACK_COMPONENT_DATA_GROUP keyboards)
set(CPACK_COMPONENT_UDEV_GROUP keyboards)
set(CPACK_COMPONENT_SIM_GROUP sim)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://download.kavro.example/")
# The private libraries beside the programs are loaded by name, not linked:
# they give no shlibs of their own.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_KEYBOARDS_PACKAGE_NAME kavro-keyboards)
# The first line is the summary; CPack indents the rest for the control file.
set(CPACK_DEBIAN_KEYBOARDS_DESCRIPTION "configuration programs of the Kavro gaming keyboards
Configure the Kavro Q350 and Q350RGB USB gaming keyboards: give keys other
functions, record macros, choose the lighting and keep profiles, and write
them into the keyboard.

The package holds the launcher (kavro), the configuration programs
Q350Config (kavro-q350config) and Lumera (kavro-lumera), the command-line
tool kavroctl, and a udev rule that gives the user at the seat access to
the keyboards without root.")
set(CPACK_DEBIAN_KEYBOARDS_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_KEYBOARDS_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_KEYBOARDS_PACKAGE_RECOMMENDS "udev")

set(CPACK_DEBIAN_SIM_PACKAGE_NAME kavro-keyboards-sim)
set(CPACK_DEBIAN_SIM_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_SIM_PACKAGE_DEPENDS "kavro-keyboards (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_SIM_DESCRIPTION "simulator of the Kavro gaming keyboards
kbsim behaves like the Kavro Q350 and Q350RGB keyboards on the USB side, so
the configuration programs and kavroctl run and are tested without the
hardware. Only testers need it.")

include(CPack)
