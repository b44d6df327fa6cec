# The programs the build itself runs: vkn_svgrender (the pictures) and
# vkn_pngs2ico (the Windows icon file). They run on the build machine, so a
# cross build takes them, as imported programs, from a host build of this
# project named by VKN_HOST_BUILD_DIR (and its end-to-end drivers too, which
# tests/e2e lists in vkn-e2e-drivers.cmake); a host build makes them and lists
# them in vkn-build-time-programs.cmake for such cross builds.
set(vkn_programs_file vkn-build-time-programs.cmake)

if(CMAKE_CROSSCOMPILING)
  set(host_file ${VKN_HOST_BUILD_DIR}/${vkn_programs_file})
  if(NOT VKN_HOST_BUILD_DIR OR NOT EXISTS ${host_file})
    message(FATAL_ERROR
      "A cross build runs the host's vkn_svgrender and vkn_pngs2ico: configure a host build "
      "of this project first and name its folder with -DVKN_HOST_BUILD_DIR=<folder> "
      "(no ${vkn_programs_file} in \"${VKN_HOST_BUILD_DIR}\")")
  endif()
  include(${host_file})
  foreach(program IN ITEMS vkn_svgrender vkn_pngs2ico)
    if(NOT TARGET ${program})
      message(FATAL_ERROR "${host_file} does not list ${program}")
    endif()
  endforeach()
  # The host's end-to-end drivers, when it built its tests: they play the
  # cross-built program (tests/windows).
  if(EXISTS ${VKN_HOST_BUILD_DIR}/vkn-e2e-drivers.cmake)
    include(${VKN_HOST_BUILD_DIR}/vkn-e2e-drivers.cmake)
  endif()
  return()
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/tools/svgrender ${PROJECT_BINARY_DIR}/tools/svgrender)
add_subdirectory(${PROJECT_SOURCE_DIR}/packaging/pngs2ico ${PROJECT_BINARY_DIR}/packaging/pngs2ico)
export(TARGETS vkn_svgrender vkn_pngs2ico FILE ${PROJECT_BINARY_DIR}/${vkn_programs_file})
