# Installation rules for the game's executable and its application icon,
# and the icon as a Windows resource. Included from app/CMakeLists.txt, where
# the executable and the rendered icon pictures are known; the launcher, the
# AppStream file and the package are packaging/CMakeLists.txt's.

include(GNUInstallDirs)

set(VKN_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})

# The name of the icon in the desktop's icon theme, as the launcher names it.
set(VKN_ICON_NAME velmokrestikinoliki)

# Where a game's program goes on Linux, as Debian's games have it:
# /usr/games, or /usr/local/games for an install of one's own. Both are on
# a Debian user's PATH.
set(VKN_INSTALL_GAMESDIR games)

# vkn_install_program(TARGET): the executable into games; on Windows into
# the top of the installed folder, beside the DLLs it needs.
function(vkn_install_program target)
  if(WIN32)
    install(TARGETS ${target} RUNTIME DESTINATION .)
    return()
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${VKN_INSTALL_GAMESDIR})
  # A stripped install (the package's) also drops the compiler's notes, as
  # Debian's own packages are stripped.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VKN_INSTALL_GAMESDIR}/$<TARGET_FILE_NAME:${target}>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()")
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
# Windows shows for the program, with the program's version details and its
# application manifest (packaging/windows/velmokrestikinoliki.rc.in).
function(vkn_add_windows_icon target)
  cmake_parse_arguments(ARG "" "" "PNGS" ${ARGN})
  if(NOT TARGET vkn_pngs2ico)
    add_subdirectory(${VKN_PACKAGING_DIR}/pngs2ico ${CMAKE_BINARY_DIR}/packaging/pngs2ico)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/windows)
  set(ico ${dir}/appicon.ico)
  set(rc ${dir}/velmokrestikinoliki.rc)
  set(manifest ${dir}/velmokrestikinoliki.manifest)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(
    OUTPUT ${ico}
    COMMAND vkn_pngs2ico ${ico} ${ARG_PNGS}
    DEPENDS vkn_pngs2ico ${ARG_PNGS}
    COMMENT "Packing the application icon into appicon.ico"
    VERBATIM)
  # Windows counts versions in four parts.
  set(parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} 0)
  list(TRANSFORM parts REPLACE "^$" "0")
  list(JOIN parts "," VKN_VERSION_COMMAS)
  list(JOIN parts "." VKN_VERSION_DOTS)
  get_target_property(VKN_PROGRAM_FILE_BASE ${target} OUTPUT_NAME)
  if(NOT VKN_PROGRAM_FILE_BASE)
    set(VKN_PROGRAM_FILE_BASE ${target})
  endif()
  # The resource script names the icon and the manifest without a folder:
  # they lie next to the configured script.
  configure_file(${VKN_PACKAGING_DIR}/windows/velmokrestikinoliki.rc.in ${rc} @ONLY)
  configure_file(${VKN_PACKAGING_DIR}/windows/velmokrestikinoliki.manifest.in ${manifest} @ONLY)
  target_sources(${target} PRIVATE ${rc} ${ico})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${ico};${manifest}")
  # The installer shows the same icon.
  set_property(GLOBAL PROPERTY VKN_WINDOWS_ICON ${ico})
  set_property(GLOBAL PROPERTY VKN_WINDOWS_VERSION ${VKN_VERSION_DOTS})
endfunction()
