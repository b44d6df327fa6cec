# Installation rules for the game's executable and its application icon,
# and the icon as a Windows resource. Included from app/CMakeLists.txt, where
# the executable and the rendered icon pictures are known; the launcher, the
# AppStream file and the package are packaging/CMakeLists.txt's.

include(GNUInstallDirs)

set(VKN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The name of the icon in the desktop's icon theme, as the launcher names it.
set(VKN_ICON_NAME velmokrestikinoliki)

# vkn_install_program(TARGET): the executable into bin; on Windows into the
# top of the installed folder, beside the DLLs it needs.
function(vkn_install_program target)
  if(WIN32)
    install(TARGETS ${target} RUNTIME DESTINATION .)
  else()
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endfunction()

# vkn_install_app_icon(SIZES <n>... PNGS <file>...): the icon's picture of
# each size n x n into the hicolor theme, as <VKN_ICON_NAME>.png.
function(vkn_install_app_icon)
  if(WIN32)
    return()  # Windows takes the icon from the program's resources
  endif()
  cmake_parse_arguments(ARG "" "" "SIZES;PNGS" ${ARGN})
  list(LENGTH ARG_SIZES sizes)
  list(LENGTH ARG_PNGS pngs)
  if(NOT sizes EQUAL pngs OR sizes EQUAL 0)
    message(FATAL_ERROR "vkn_install_app_icon: ${sizes} sizes for ${pngs} pictures")
  endif()
  foreach(size png IN ZIP_LISTS ARG_SIZES ARG_PNGS)
    install(FILES ${png}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VKN_ICON_NAME}.png)
  endforeach()
endfunction()

# vkn_add_windows_icon(TARGET PNGS <file>...): on Windows, the pictures packed
# into appicon.ico and compiled into TARGET as the resource MAINICON, which
# Windows shows for the program.
function(vkn_add_windows_icon target)
  cmake_parse_arguments(ARG "" "" "PNGS" ${ARGN})
  if(NOT TARGET vkn_pngs2ico)
    add_subdirectory(${VKN_PACKAGING_DIR}/pngs2ico ${CMAKE_BINARY_DIR}/packaging/pngs2ico)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
  set(ico ${dir}/appicon.ico)
  set(rc ${dir}/velmokrestikinoliki.rc)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${ico}
    COMMAND vkn_pngs2ico ${ico} ${ARG_PNGS}
    DEPENDS vkn_pngs2ico ${ARG_PNGS}
    COMMENT "Packing the application icon into appicon.ico"
    VERBATIM)
  # The resource script names the icon file without a folder: it lies next
  # to the copy of the script.
  configure_file(${VKN_PACKAGING_DIR}/windows/velmokrestikinoliki.rc ${rc} COPYONLY)
  target_sources(${target} PRIVATE ${rc} ${ico})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${ico})
  # The installer shows the same icon.
  set_property(GLOBAL PROPERTY VKN_WINDOWS_ICON ${ico})
endfunction()
