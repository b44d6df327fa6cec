# The Windows build's own needs: the compiler's runtime DLLs, which go beside
# the program, and, when the build is made on Linux, Wine to run its tests.
#
# Gives:
#   VKN_WINDOWS_RUNTIME_DLLS  MinGW-w64's runtime DLLs (empty for MSVC, whose
#                             runtime comes with InstallRequiredSystemLibraries)
#   VKN_WINE_RUN              (a build made on Linux) <build>/wine-run.sh, which
#                             runs one of the build's programs under Wine with
#                             Qt's and the runtime's DLLs; it is CTest's
#                             emulator unless CMAKE_CROSSCOMPILING_EMULATOR is set
# Included before any target is made: the emulator is a target property.

set(VKN_WINDOWS_RUNTIME_DLLS)
if(MINGW)
  foreach(dll IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    get_filename_component(path "${path}" REALPATH)
    list(APPEND VKN_WINDOWS_RUNTIME_DLLS ${path})
  endforeach()
endif()

if(MINGW)
  # Stripping stamps a Windows program file with the time; one time for
  # every install of a build makes the installer's files and the zip's the
  # same bytes. (Before the other install rules, which run in order.)
  string(TIMESTAMP configured "%s" UTC)
  install(CODE "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${configured})
  endif()")
endif()

set(VKN_WINE_RUN)
if(NOT (CMAKE_CROSSCOMPILING AND CMAKE_HOST_UNIX))
  return()
endif()

# Qt's DLLs lie together; Qt finds its plugins from there.
get_target_property(qt_core Qt6::Core LOCATION)
get_filename_component(dll_folders ${qt_core} DIRECTORY)
foreach(dll IN LISTS VKN_WINDOWS_RUNTIME_DLLS)
  get_filename_component(folder ${dll} DIRECTORY)
  list(APPEND dll_folders ${folder})
endforeach()
list(REMOVE_DUPLICATES dll_folders)
list(JOIN dll_folders ":" dll_path)

set(VKN_WINE_RUN ${PROJECT_BINARY_DIR}/wine-run.sh)
file(WRITE ${VKN_WINE_RUN} "#!/bin/sh
# Runs one of this build's Windows programs under Wine, with the DLLs of Qt
# and of the compiler's runtime: wine-run.sh PROGRAM.exe [ARG...]
exec '${PROJECT_SOURCE_DIR}/tests/windows/wine-run.sh' --dlls '${dll_path}' \"$@\"
")
file(CHMOD ${VKN_WINE_RUN} FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VKN_WINE_RUN})
endif()
