# The game on Windows as a user gets it: the installed folder holds the
# program, Qt's DLLs with the platform plugin and the style, and the
# compiler's runtime, so that it runs on a machine with nothing else
# installed. CPack makes two packages of that folder: an installer
# (velmokrestikinoliki-<version>-win64.exe, NSIS) and a portable zip of the
# same files in one folder. Included from packaging/CMakeLists.txt before
# CPack.

foreach(module IN ITEMS Core Gui Widgets)
  install(FILES $<TARGET_FILE:Qt6::${module}> DESTINATION .)
endforeach()
install(FILES $<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> DESTINATION platforms)
# The style plugin: since Qt 6.7 it holds the "windowsvista" style and the
# "windows11" one, which Qt picks on Windows 11; before, "windowsvista" only.
if(TARGET Qt6::QModernWindowsStylePlugin)
  install(FILES $<TARGET_FILE:Qt6::QModernWindowsStylePlugin> DESTINATION styles)
else()
  install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
endif()
if(MINGW)
  install(FILES ${VKN_WINDOWS_RUNTIME_DLLS} DESTINATION .)
  # The packages strip the DLLs as they strip the program (Qt's from 33 MB
  # to about 15).
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      file(GLOB_RECURSE dlls \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/*.dll\")
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \${dlls} RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"Stripping the DLLs failed\")
      endif()
    endif()")
elseif(MSVC)
  set(CMAKE_INSTALL_SYSTEM_RUNTIME_DESTINATION .)
  include(InstallRequiredSystemLibraries)
endif()

# Qt is used under the LGPL: its licence text (with the GPL it adds to, which
# is the game's licence too), a notice naming Qt's version and its exact
# source, and the script that built our Qt from that source, so that nothing
# depends on asking us. THIRD-PARTY-NOTICES.txt gives the notices of what the
# DLLs bundle (installer-test.sh checks it against the DLLs). The texts get
# Windows line ends (older Notepads show a file with bare LFs as one line);
# the repository keeps LF.
set(VKN_QT_VERSION ${Qt6Core_VERSION})
string(REGEX MATCH "^[0-9]+\\.[0-9]+" VKN_QT_SERIES "${VKN_QT_VERSION}")
# The Debian source the script builds from, and its checksums, are named
# once, in the script.
set(qt_build_script ${CMAKE_CURRENT_LIST_DIR}/build-qt-mingw.sh)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${qt_build_script})
file(STRINGS ${qt_build_script} script_lines REGEX "^QT_DEBIAN_VERSION=|^    \\[qt6-base_")
set(VKN_QT_DEBIAN_VERSION)
set(VKN_QT_DEBIAN_CHECKSUMS)
foreach(line IN LISTS script_lines)
  if(line MATCHES "^QT_DEBIAN_VERSION=([^ ]+)$")
    set(VKN_QT_DEBIAN_VERSION ${CMAKE_MATCH_1})
  elseif(line MATCHES "^    \\[([^]]+)\\]=([0-9a-f]+)$")
    string(APPEND VKN_QT_DEBIAN_CHECKSUMS "    ${CMAKE_MATCH_2}  ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
if(NOT VKN_QT_DEBIAN_VERSION OR NOT VKN_QT_DEBIAN_CHECKSUMS)
  message(FATAL_ERROR "build-qt-mingw.sh names no qt6-base source version or no checksums")
endif()
string(REGEX REPLACE "\n$" "" VKN_QT_DEBIAN_CHECKSUMS "${VKN_QT_DEBIAN_CHECKSUMS}")
string(REGEX REPLACE "-[^-]+$" "" qt_debian_upstream "${VKN_QT_DEBIAN_VERSION}")
set(VKN_QT_DEBIAN_ORIG "qt6-base_${qt_debian_upstream}.orig.tar.xz")
set(VKN_QT_DEBIAN_DEBIAN "qt6-base_${VKN_QT_DEBIAN_VERSION}.debian.tar.xz")
set(VKN_QT_DEBIAN_POOL "https://deb.debian.org/debian/pool/main/q/qt6-base")
string(REPLACE "+" "%2B" qt_debian_version_url "${VKN_QT_DEBIAN_VERSION}")
set(VKN_QT_DEBIAN_SNAPSHOT "https://snapshot.debian.org/package/qt6-base/${qt_debian_version_url}/")
set(licenses_dir ${CMAKE_CURRENT_BINARY_DIR}/licenses)
function(vkn_crlf_copy source target)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
endfunction()
# (The checksums' lines are one value: the copy gives them CRLF ends too.)
configure_file(${CMAKE_CURRENT_LIST_DIR}/licenses/Qt-NOTICE.txt.in
               ${CMAKE_CURRENT_BINARY_DIR}/Qt-NOTICE.txt @ONLY)
vkn_crlf_copy(${CMAKE_CURRENT_BINARY_DIR}/Qt-NOTICE.txt ${licenses_dir}/Qt-NOTICE.txt)
vkn_crlf_copy(${CMAKE_CURRENT_LIST_DIR}/licenses/LGPL-3.0.txt ${licenses_dir}/LGPL-3.0.txt)
vkn_crlf_copy(${CMAKE_CURRENT_LIST_DIR}/licenses/THIRD-PARTY-NOTICES.txt
              ${licenses_dir}/THIRD-PARTY-NOTICES.txt)
# The GPL is the game's own licence too (LICENSE).
vkn_crlf_copy(${PROJECT_SOURCE_DIR}/LICENSE ${licenses_dir}/GPL-3.0.txt)
install(FILES ${licenses_dir}/Qt-NOTICE.txt ${licenses_dir}/LGPL-3.0.txt ${licenses_dir}/GPL-3.0.txt
              ${licenses_dir}/THIRD-PARTY-NOTICES.txt
        DESTINATION licenses)
# A shell script: it keeps its LF ends, to run as it is.
install(FILES ${qt_build_script} DESTINATION licenses/qt-build)

# The installer's own picture on its first and last pages, drawn like the
# game's other pictures.
set(wizard_bitmap ${CMAKE_CURRENT_BINARY_DIR}/installer-wizard.bmp)
add_custom_command(
  OUTPUT ${wizard_bitmap}
  COMMAND vkn_svgrender ${CMAKE_CURRENT_LIST_DIR}/installer-wizard.svg ${wizard_bitmap} 164 314
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/installer-wizard.svg vkn_svgrender
  COMMENT "Rendering installer-wizard.svg to installer-wizard.bmp (164x314)"
  VERBATIM)
add_custom_target(vkn_installer_pictures ALL DEPENDS ${wizard_bitmap})
set(CPACK_VKN_WIZARD_BITMAP ${wizard_bitmap})

set(CPACK_GENERATOR NSIS ZIP)
set(VKN_WINDOWS_PACKAGE ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${VKN_WINDOWS_PACKAGE})
# The packages hold the installed folder itself (/usr is the Debian package's).
unset(CPACK_PACKAGING_INSTALL_PREFIX)
# The name the user sees: of the Start-menu entry, the entry in Settings →
# Apps and the records' folder.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "${VKN_PRODUCT_NAME}")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "VelmoKrestikiNoliki")
# The program's own folder, under the user's programs, has a Latin name: a
# shortcut may hold its program's path in the ANSI code page only, where a
# Cyrillic name is lost outside Cyrillic locales.
set(CPACK_VKN_INSTALL_FOLDER "VelmoKrestikiNoliki")
# (CPack writes its variables into CPackConfig.cmake as they are: the
# backslash is doubled to stay one.)
string(REPLACE "\\" "\\\\" CPACK_VKN_RUNNING_MARKER "${VKN_RUNNING_MARKER}")
set(CPACK_VKN_COPYRIGHT "${VKN_COPYRIGHT}")
get_property(CPACK_VKN_VERSION4 GLOBAL PROPERTY VKN_WINDOWS_VERSION)
# The installer is our own template (packaging/windows/NSIS.template.in): it
# installs for the user who runs it, and its shortcut starts the game in that
# user's application-data folder, where the records are kept; neither it
# nor the uninstaller touches the program while the game runs.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_VKN_PROGRAM velmokrestikinoliki.exe)
get_property(icon GLOBAL PROPERTY VKN_WINDOWS_ICON)
set(CPACK_NSIS_MUI_ICON ${icon})
set(CPACK_NSIS_MUI_UNIICON ${icon})
