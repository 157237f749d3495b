# What the Windows build needs beyond the one description of the project in CMakeLists.txt:
# in a cross build from Linux (the `windows` preset, MinGW-w64.cmake) the host's header-only
# libraries, Qt for Windows and the libraries the windows run with, and Wine to run the
# programs; on Windows itself nothing but the installer's way of installing a program.
# Linux's own folders (the uhid board, the Debian package, the device VM) are left out where
# they are added.

# The windows need Qt for Windows: in a cross build the one scripts/build-qt-windows makes
# (TARVIK_QT_WINDOWS, its folder), with the host's Qt of the same version for moc, rcc and
# uic; on Windows itself the one installed there. Without it the windows are left out.
set(TARVIK_QT_WINDOWS "" CACHE PATH "Qt built for Windows (scripts/build-qt-windows); empty: look for an installed one")
if(CMAKE_CROSSCOMPILING)
  if(TARVIK_QT_WINDOWS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TARVIK_QT_WINDOWS})
    list(APPEND CMAKE_PREFIX_PATH ${TARVIK_QT_WINDOWS})
    set(QT_HOST_PATH /usr)
    execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE host_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/${host_multiarch}/cmake)
  else()
    message(STATUS "The windows are left out: no Qt for Windows (scripts/build-qt-windows builds one)")
    set(TARVIK_CORE_ONLY ON)
  endif()

  # Header-only libraries of the host serve the cross build as well. Their headers come from
  # a folder holding links to them alone, so that the host's C library headers never mix in.
  set(TARVIK_HOST_HEADERS ${PROJECT_BINARY_DIR}/host-headers)
  set(TARVIK_HOST_PACKAGES ${PROJECT_BINARY_DIR}/host-packages)
  foreach(package IN ITEMS "CLI11 CLI11::CLI11 CLI libcli11-dev"
                           "nlohmann_json nlohmann_json::nlohmann_json nlohmann nlohmann-json3-dev")
    separate_arguments(package)
    list(GET package 0 name)
    list(GET package 1 target)
    list(GET package 2 folder)
    list(GET package 3 debian)
    if(NOT EXISTS /usr/include/${folder})
      message(FATAL_ERROR "/usr/include/${folder} is missing: install ${debian} (scripts/setup does)")
    endif()
    file(MAKE_DIRECTORY ${TARVIK_HOST_HEADERS})
    file(CREATE_LINK /usr/include/${folder} ${TARVIK_HOST_HEADERS}/${folder} SYMBOLIC)
    file(WRITE ${TARVIK_HOST_PACKAGES}/${name}/${name}Config.cmake
         "if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TARVIK_HOST_HEADERS})
endif()
")
    set(${name}_DIR ${TARVIK_HOST_PACKAGES}/${name} CACHE PATH "" FORCE)
  endforeach()
endif()

include(cmake/Wine.cmake)

# A program joins the installer through tarvik_install_program, as on Linux; its manual page
# there is made by WindowsPackage.cmake.
function(tarvik_install_program target summary)
  install(TARGETS ${target} RUNTIME DESTINATION .)
endfunction()

# What the windows need beside them at run time, in one folder: Qt's libraries, its platform
# and style plugins, and the MinGW C++ runtime Qt was built with. The tests reach it through
# Wine's PATH; the installer puts it beside the programs, where Qt looks for its plugins first.
# On Windows itself Qt's own deployment tool does this (README).
function(tarvik_windows_runtime)
  if(NOT CMAKE_CROSSCOMPILING)
    return()
  endif()
  set(TARVIK_WINDOWS_RUNTIME ${PROJECT_BINARY_DIR}/runtime PARENT_SCOPE)
  set(runtime ${PROJECT_BINARY_DIR}/runtime)
  file(REMOVE_RECURSE ${runtime})
  file(GLOB qt_libraries ${TARVIK_QT_WINDOWS}/bin/Qt6*.dll)
  set(mingw_libraries)
  foreach(library libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${library}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
      message(FATAL_ERROR "${library}, which Qt for Windows needs, is not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND mingw_libraries ${path})
  endforeach()
  file(COPY ${qt_libraries} ${mingw_libraries} DESTINATION ${runtime})
  file(COPY ${TARVIK_QT_WINDOWS}/plugins/platforms ${TARVIK_QT_WINDOWS}/plugins/styles
       DESTINATION ${runtime} FILES_MATCHING PATTERN "*.dll")
  # The test library stays out of the installer.
  install(DIRECTORY ${runtime}/ DESTINATION . PATTERN Qt6Test.dll EXCLUDE)
endfunction()
