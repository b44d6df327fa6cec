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
install(FILES $<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> DESTINATION styles)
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

set(CPACK_GENERATOR NSIS ZIP)
set(VKN_WINDOWS_PACKAGE ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
set(CPACK_PACKAGE_FILE_NAME ${VKN_WINDOWS_PACKAGE})
# The packages hold the installed folder itself (/usr is the Debian package's).
unset(CPACK_PACKAGING_INSTALL_PREFIX)
# The folder name shown to the user: under the user's programs, and in the zip.
set(CPACK_PACKAGE_INSTALL_DIRECTORY "ВельмоКрестикиНолики")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "VelmoKrestikiNoliki")
# The installer is our own template (packaging/windows/NSIS.template.in): it
# installs for the user who runs it, and its shortcut starts the game in that
# user's application-data folder, where the records are kept.
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
set(CPACK_VKN_PROGRAM velmokrestikinoliki.exe)
get_property(icon GLOBAL PROPERTY VKN_WINDOWS_ICON)
set(CPACK_NSIS_MUI_ICON ${icon})
set(CPACK_NSIS_MUI_UNIICON ${icon})
