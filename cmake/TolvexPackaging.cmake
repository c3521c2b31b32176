# Installation and packages: `cmake --install build --prefix DIR` lays out a folder that runs on a
# machine without Qt; `cpack --config build/CPackConfig.cmake` (or `cmake --build build --target
# package`) zips it, and on Windows also makes an installer where NSIS or WiX is present.
#
# Layout. Windows: the program, its DLLs and qt.conf at the top, Qt's plugins under plugins/.
# Elsewhere: bin/ (the program and qt.conf), lib/ (the bundled libraries), plugins/.
# Both: licenses/ with the licences of the typefaces compiled into the program.
#
# TOLVEX_DEPLOY_RUNTIME (on): installs Qt's libraries and plugins and the other libraries the
# program loads beside it. Where Qt's own deployment tool runs (windeployqt on Windows), Qt's
# deployment script (qt_generate_deploy_app_script) deploys Qt and cmake/TolvexDeployRuntime.cmake
# adds the rest (SQLite, QCoro, the compiler's runtime); elsewhere, a cross-build included, that
# script deploys Qt's libraries and the plugins below as well. TOLVEX_RUNTIME_DIRECTORIES names
# further folders to look for DLLs in (a cross-build's SQLite or QCoro, for instance).

include(GNUInstallDirs)

option(TOLVEX_DEPLOY_RUNTIME
    "Install the Qt libraries and plugins and the other libraries the program needs beside it" ON)
set(TOLVEX_RUNTIME_DIRECTORIES "" CACHE STRING
    "Further folders that hold libraries the program loads (searched when deploying on Windows)")

if(WIN32)
    set(TOLVEX_INSTALL_BINDIR .)
    set(TOLVEX_INSTALL_LIBDIR .)
else()
    set(TOLVEX_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR})
    set(TOLVEX_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR})
endif()
set(TOLVEX_INSTALL_PLUGINSDIR plugins)
set(TOLVEX_INSTALL_LICENSEDIR licenses)

# The program finds its libraries beside it, wherever the folder is unpacked. The executable's
# search path is an RPATH rather than a RUNPATH: only the executable's RPATH also serves the
# libraries that Qt's libraries and plugins load in turn (libQt6XcbQpa for the xcb plugin).
# The program is built with that path too: it links no library of the build tree, and the build
# path CMake would write instead is blank entries (room for the installed one), which the loader
# reads as the current folder, trying each library there first (some 1500 failed opens at
# start-up).
if(NOT WIN32 AND NOT APPLE)
    file(RELATIVE_PATH tolvex_bin_to_lib /${TOLVEX_INSTALL_BINDIR} /${TOLVEX_INSTALL_LIBDIR})
    set_target_properties(tolvex-ivrel PROPERTIES INSTALL_RPATH "$ORIGIN/${tolvex_bin_to_lib}"
        BUILD_WITH_INSTALL_RPATH ON)
    target_link_options(tolvex-ivrel PRIVATE -Wl,--disable-new-dtags)
endif()

# The program carries our layers itself (src/CMakeLists.txt): their libraries serve the tests and
# tools of the build tree only.
install(TARGETS tolvex-ivrel RUNTIME DESTINATION ${TOLVEX_INSTALL_BINDIR})

# The faces and images are compiled into the program (assets/resources.qrc); the typefaces'
# licences travel with them.
foreach(family inter outfit noto material-icons)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/fonts/${family}/LICENSE
        DESTINATION ${TOLVEX_INSTALL_LICENSEDIR}/fonts/${family})
endforeach()
# The faces' folder goes beside the program too (src/CMakeLists.txt): the installed program reads
# them from it by path as the built one does.
if(DEFINED TOLVEX_FACES_FOLDER_NAME)
    install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/${TOLVEX_FACES_FOLDER_NAME}
        DESTINATION ${TOLVEX_INSTALL_BINDIR})
endif()

if(TOLVEX_DEPLOY_RUNTIME)
    # Qt's deployment tool, where it runs on this machine (windeployqt of a Windows Qt on Windows;
    # Qt 6.4 has none for Linux, and a cross-build cannot run the Windows one).
    set(tolvex_qt_tool_deploys OFF)
    if(WIN32 AND NOT CMAKE_CROSSCOMPILING AND (TARGET Qt6::windeployqt OR WINDEPLOYQT_EXECUTABLE))
        set(tolvex_qt_tool_deploys ON)
    endif()

    # The plugins the program loads, by folder and name: the platform (and the offscreen one for
    # runs without a display), the Windows style, image and icon formats (the SVG icons), TLS for
    # https, network reachability, printing. Taken from Qt's plugin folder by file name: Debian's
    # Qt ships no CMake targets for its plugins.
    set(TOLVEX_QT_PLUGINS
        platforms/qwindows styles/qwindowsvistastyle tls/qschannelbackend
        networkinformation/qnetworklistmanager
        platforms/qxcb xcbglintegrations/qxcb-glx-integration xcbglintegrations/qxcb-egl-integration
        platforminputcontexts/composeplatforminputcontextplugin tls/qopensslbackend
        networkinformation/qnetworkmanager printsupport/cupsprintersupport
        platforms/qoffscreen tls/qcertonlybackend
        imageformats/qsvg iconengines/qsvgicon imageformats/qico imageformats/qjpeg
        imageformats/qgif)
    set(TOLVEX_QT_PLUGIN_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")

    # Where the libraries the program loads may lie: Qt's own folder, the compiler's runtime
    # (MinGW's libstdc++, libgcc and winpthread DLLs), the bin/ folders of the prefixes.
    set(tolvex_search_dirs "$<TARGET_FILE_DIR:Qt6::Core>" ${TOLVEX_RUNTIME_DIRECTORIES})
    if(MINGW)
        foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
            execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
            if(IS_ABSOLUTE "${dll_path}" AND EXISTS "${dll_path}")
                get_filename_component(dll_dir "${dll_path}" DIRECTORY)
                list(APPEND tolvex_search_dirs "${dll_dir}")
            endif()
        endforeach()
    endif()
    foreach(prefix IN LISTS CMAKE_PREFIX_PATH CMAKE_FIND_ROOT_PATH)
        if(IS_DIRECTORY "${prefix}/bin")
            list(APPEND tolvex_search_dirs "${prefix}/bin")
        endif()
    endforeach()
    list(REMOVE_DUPLICATES tolvex_search_dirs)

    if(tolvex_qt_tool_deploys)
        qt_generate_deploy_app_script(TARGET tolvex-ivrel FILENAME_VARIABLE tolvex_qt_deploy_script
            NO_UNSUPPORTED_PLATFORM_ERROR)
        install(CODE "
            set(QT_DEPLOY_BIN_DIR \"${TOLVEX_INSTALL_BINDIR}\")
            set(QT_DEPLOY_LIB_DIR \"${TOLVEX_INSTALL_LIBDIR}\")
            set(QT_DEPLOY_PLUGINS_DIR \"${TOLVEX_INSTALL_PLUGINSDIR}\")")
        install(SCRIPT ${tolvex_qt_deploy_script})
    else()
        foreach(plugin IN LISTS TOLVEX_QT_PLUGINS)
            get_filename_component(plugin_type ${plugin} DIRECTORY)
            get_filename_component(plugin_name ${plugin} NAME)
            file(GLOB plugin_files "${TOLVEX_QT_PLUGIN_DIR}/${plugin_type}/${plugin_name}.dll"
                "${TOLVEX_QT_PLUGIN_DIR}/${plugin_type}/lib${plugin_name}.so")
            if(plugin_files)
                install(FILES ${plugin_files}
                    DESTINATION ${TOLVEX_INSTALL_PLUGINSDIR}/${plugin_type})
            endif()
        endforeach()
        # Qt looks for its plugins beside the program unless told otherwise.
        file(RELATIVE_PATH tolvex_bin_to_top /${TOLVEX_INSTALL_BINDIR} /)
        string(REGEX REPLACE "/$" "" tolvex_bin_to_top "${tolvex_bin_to_top}")
        if(tolvex_bin_to_top STREQUAL "")
            set(tolvex_bin_to_top .)
        endif()
        file(RELATIVE_PATH tolvex_top_to_lib / /${TOLVEX_INSTALL_LIBDIR})
        if(tolvex_top_to_lib STREQUAL "")
            set(tolvex_top_to_lib .)
        endif()
        file(WRITE ${PROJECT_BINARY_DIR}/package/qt.conf "[Paths]\n"
            "Prefix = ${tolvex_bin_to_top}\n"
            "Libraries = ${tolvex_top_to_lib}\n"
            "Plugins = ${TOLVEX_INSTALL_PLUGINSDIR}\n")
        install(FILES ${PROJECT_BINARY_DIR}/package/qt.conf DESTINATION ${TOLVEX_INSTALL_BINDIR})
    endif()

    if(WIN32)
        set(tolvex_dependency_platform "windows+pe")
    else()
        set(tolvex_dependency_platform "linux+elf")
    endif()
    install(CODE "
        set(TOLVEX_DEPLOY_PLATFORM \"${tolvex_dependency_platform}\")
        set(TOLVEX_DEPLOY_CROSSCOMPILING \"${CMAKE_CROSSCOMPILING}\")
        set(TOLVEX_DEPLOY_OBJDUMP \"${CMAKE_OBJDUMP}\")
        set(TOLVEX_DEPLOY_EXECUTABLE \"${TOLVEX_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tolvex-ivrel>\")
        set(TOLVEX_DEPLOY_LIB_DIR \"${TOLVEX_INSTALL_LIBDIR}\")
        set(TOLVEX_DEPLOY_PLUGINS_DIR \"${TOLVEX_INSTALL_PLUGINSDIR}\")
        set(TOLVEX_DEPLOY_WITHOUT_QT \"${tolvex_qt_tool_deploys}\")
        set(TOLVEX_DEPLOY_DIRECTORIES \"${tolvex_search_dirs}\")
        set(TOLVEX_DEPLOY_LINK_DIR \"${PROJECT_BINARY_DIR}/deploy-dll-links\")
        set(TOLVEX_DEPLOY_STRIP \"${CMAKE_STRIP}\")")
    install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TolvexDeployRuntime.cmake)
endif()

# Packages, named as the updater names the file it downloads ("real_estate_v" + version name +
# "_b" + version code + "." + extension), so a package can be published as a release unchanged.
set(CPACK_PACKAGE_NAME "TolvexIvrel")
set(CPACK_PACKAGE_VENDOR "Tolvex Ivrel")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "real_estate_v${PROJECT_VERSION}_b${TOLVEX_BUILD_NUMBER}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Tolvex Ivrel")
set(CPACK_PACKAGE_EXECUTABLES tolvex-ivrel "Tolvex Ivrel")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_GENERATOR ZIP)
if(WIN32)
    find_program(TOLVEX_MAKENSIS makensis)
    if(TOLVEX_MAKENSIS)
        # A 64-bit installer for the 64-bit program: its own code 64-bit (Wine without its 32-bit
        # half runs it, as Windows does), into the 64-bit program-files folder, with a Start-menu
        # entry (CPACK_PACKAGE_EXECUTABLES) and an uninstaller.
        list(APPEND CPACK_GENERATOR NSIS64)
        set(CPACK_NSIS_DEFINES "Target amd64-unicode")
        set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
        set(CPACK_NSIS_DISPLAY_NAME "Tolvex Ivrel")
        set(CPACK_NSIS_PACKAGE_NAME "Tolvex Ivrel")
        set(CPACK_NSIS_MUI_ICON "${TOLVEX_ICON_FILE}")
        set(CPACK_NSIS_MUI_UNIICON "${TOLVEX_ICON_FILE}")
        set(CPACK_NSIS_INSTALLED_ICON_NAME "tolvex-ivrel.exe")
        set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
        set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
        # One key for every version, so the next release's installer finds this one and
        # replaces it (the default names the version).
        set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "TolvexIvrel")
    endif()
    find_program(TOLVEX_WIX_CANDLE candle)
    if(TOLVEX_WIX_CANDLE)
        list(APPEND CPACK_GENERATOR WIX)
        # Fixed for the product's whole life: Windows recognises an update by it.
        set(CPACK_WIX_UPGRADE_GUID "BFF96AEA-A667-4D84-BCAD-4751A3D376E0")
        set(CPACK_WIX_PRODUCT_ICON "${TOLVEX_ICON_FILE}")
        set(CPACK_WIX_PROGRAM_MENU_FOLDER "Tolvex Ivrel")
    endif()
endif()
include(CPack)
