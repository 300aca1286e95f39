# Installation, the manual page, the Windows version resource and the packages built by CPack:
# a Debian package on Linux, a .zip of the program and a text README for Windows. Every version
# number comes from project(... VERSION ...).
include(GNUInstallDirs)

set(VELLUMTIDE_PACKAGE_MAINTAINER "vellumtide-config-edit maintainers <maintainers@vellumtide.invalid>"
    CACHE STRING "The Maintainer field of the Debian package")
set(VELLUMTIDE_DESCRIPTION "Changes one key of a JSON, JSONC, TOML or YAML configuration file")

if(WIN32)
  # The version resource Explorer shows in the file's properties.
  enable_language(RC)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version.rc.in
                 ${PROJECT_BINARY_DIR}/packaging/version.rc @ONLY)
  target_sources(vellumtide-config-edit PRIVATE ${PROJECT_BINARY_DIR}/packaging/version.rc)

  # The archive holds the program and the README side by side.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/README.txt.in
                 ${PROJECT_BINARY_DIR}/packaging/README.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS vellumtide-config-edit RUNTIME DESTINATION .)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt DESTINATION .)
else()
  install(TARGETS vellumtide-config-edit RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The manual page carries the project's version. It is made when the project is configured, so
  # that installing needs no build step of its own. Debian keeps manual pages compressed by
  # gzip -9n (no name, no time stamp, so that builds repeat).
  set(manual_page ${PROJECT_BINARY_DIR}/man/vellumtide-config-edit.1)
  configure_file(${PROJECT_SOURCE_DIR}/man/vellumtide-config-edit.1.in ${manual_page} @ONLY)
  find_program(VELLUMTIDE_GZIP gzip)
  if(VELLUMTIDE_GZIP)
    execute_process(COMMAND ${VELLUMTIDE_GZIP} -9nkf ${manual_page} COMMAND_ERROR_IS_FATAL ANY)
    install(FILES ${manual_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  else()
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endif()

set(CPACK_PACKAGE_NAME vellumtide-config-edit)
set(CPACK_PACKAGE_VENDOR vellumtide)
set(CPACK_PACKAGE_CONTACT "${VELLUMTIDE_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${VELLUMTIDE_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION_FILE ${PROJECT_SOURCE_DIR}/packaging/description.txt)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR "")

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "vellumtide-config-edit-${PROJECT_VERSION}-windows-x86_64")
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_PACKAGE_NAME vellumtide-config-edit)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELLUMTIDE_PACKAGE_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # Every shared library the program links (the C and C++ runtimes among them), as dpkg-shlibdeps
  # finds them in the program.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
