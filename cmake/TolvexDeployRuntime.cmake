# Run at install time (cmake/TolvexPackaging.cmake sets the TOLVEX_DEPLOY_* variables first):
# copies every library that the installed program (with our layers in it) and the installed Qt
# plugins load, and that the target system does not bring itself, into the package's library folder.
#
# Linux: Qt's libraries and what only a Qt program needs (QCoro, SQLite, libsodium, ICU, the xcb
# helpers of the xcb plugin, ...) are bundled; the C and C++ runtime, X11, OpenGL, fontconfig and
# the rest of a desktop come from the system.
# Windows: every DLL found in the search folders is bundled (Qt, SQLite, QCoro, MinGW's runtime);
# the system's own DLLs are not in them. A cross-build cannot see the Windows folder, so the DLLs
# it does not find are the system's: they are listed, and one that is plainly ours stops the
# installation.

set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(executable "${prefix}/${TOLVEX_DEPLOY_EXECUTABLE}")
set(lib_dir "${prefix}/${TOLVEX_DEPLOY_LIB_DIR}")
if(NOT EXISTS "${executable}")
    message(FATAL_ERROR "Deploy: ${executable} is not installed")
endif()

file(GLOB_RECURSE modules LIST_DIRECTORIES false "${prefix}/${TOLVEX_DEPLOY_PLUGINS_DIR}/*")
set(libraries "")
if(TOLVEX_DEPLOY_PLATFORM STREQUAL "linux+elf")
    file(GLOB libraries LIST_DIRECTORIES false "${lib_dir}/libtolvex_*")
endif()

set(CMAKE_GET_RUNTIME_DEPENDENCIES_PLATFORM "${TOLVEX_DEPLOY_PLATFORM}")
set(search_dirs ${TOLVEX_DEPLOY_DIRECTORIES})
if(TOLVEX_DEPLOY_PLATFORM STREQUAL "windows+pe" AND TOLVEX_DEPLOY_CROSSCOMPILING)
    # The MinGW objdump reads the DLL imports of a Windows program on any machine.
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_TOOL objdump)
    set(CMAKE_GET_RUNTIME_DEPENDENCIES_COMMAND "${TOLVEX_DEPLOY_OBJDUMP}")
    # CMake looks a DLL up by its name in lower case (Windows ignores case), which a Linux file
    # system does not find as Qt6Core.dll: it searches a folder of lower-case links instead.
    set(search_dirs "${TOLVEX_DEPLOY_LINK_DIR}")
    file(REMOVE_RECURSE "${TOLVEX_DEPLOY_LINK_DIR}")
    file(MAKE_DIRECTORY "${TOLVEX_DEPLOY_LINK_DIR}")
    foreach(dir IN LISTS TOLVEX_DEPLOY_DIRECTORIES)
        file(GLOB dlls LIST_DIRECTORIES false "${dir}/*.dll" "${dir}/*.DLL")
        foreach(dll IN LISTS dlls)
            get_filename_component(name "${dll}" NAME)
            string(TOLOWER "${name}" link)
            # The first folder that has a DLL wins, as in the search itself.
            if(NOT EXISTS "${TOLVEX_DEPLOY_LINK_DIR}/${link}")
                file(CREATE_LINK "${dll}" "${TOLVEX_DEPLOY_LINK_DIR}/${link}" SYMBOLIC)
            endif()
        endforeach()
    endforeach()
endif()

if(TOLVEX_DEPLOY_PLATFORM STREQUAL "linux+elf")
    set(bundled
        "/libQt6[^/]*$" "/libQCoro6[^/]*$" "/libsqlite3[^/]*$" "/libsodium[^/]*$"
        "/libicu(uc|i18n|data)[^/]*$" "/libdouble-conversion[^/]*$" "/libmd4c[^/]*$"
        "/libb2[^/]*$" "/libpcre2-16[^/]*$"
        "/libxcb-(cursor|icccm|image|keysyms|render-util|util|xinput|xkb)[^/]*$"
        "/libxkbcommon-x11[^/]*$")
    set(excluded ".*")
elseif(TOLVEX_DEPLOY_CROSSCOMPILING)
    set(bundled "")
    set(excluded "")
else()
    # On Windows itself the system's DLLs resolve to the Windows folder.
    set(bundled "")
    set(excluded "^[A-Za-z]:[/\\\\][Ww][Ii][Nn][Dd][Oo][Ww][Ss][/\\\\]")
endif()
if(TOLVEX_DEPLOY_WITHOUT_QT)
    # windeployqt has deployed Qt and its plugins.
    list(PREPEND excluded "[/\\\\]qt6[^/\\\\]*\\.dll$")
endif()

set(filters PRE_EXCLUDE_REGEXES "^api-ms-" "^ext-ms-")
if(bundled)
    list(APPEND filters POST_INCLUDE_REGEXES ${bundled})
endif()
if(excluded)
    list(APPEND filters POST_EXCLUDE_REGEXES ${excluded})
endif()
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${executable}"
    LIBRARIES ${libraries}
    MODULES ${modules}
    DIRECTORIES ${search_dirs}
    ${filters}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    CONFLICTING_DEPENDENCIES_PREFIX conflicting)

# Our own libraries are installed already; so are the plugins.
list(FILTER resolved EXCLUDE REGEX "/libtolvex_[^/]*$")

if(unresolved)
    if(TOLVEX_DEPLOY_PLATFORM STREQUAL "windows+pe" AND TOLVEX_DEPLOY_CROSSCOMPILING)
        list(JOIN unresolved ", " names)
        message(STATUS "Deploy: left to Windows: ${names}")
        foreach(name IN LISTS unresolved)
            if(name MATCHES "^(qt6|qcoro|libqcoro|sqlite|libsqlite|libstdc|libgcc|libwinpthread)")
                message(FATAL_ERROR "Deploy: ${name} was not found; name its folder in "
                    "TOLVEX_RUNTIME_DIRECTORIES")
            endif()
        endforeach()
    else()
        message(FATAL_ERROR "Deploy: libraries not found: ${unresolved}")
    endif()
endif()
foreach(name IN LISTS conflicting_FILENAMES)
    message(WARNING "Deploy: ${name} found in more than one place: ${conflicting_${name}}")
endforeach()

# Nothing of ours is installed there on Linux (the program carries our layers).
file(MAKE_DIRECTORY "${lib_dir}")
foreach(library IN LISTS resolved)
    # Linux: the file under its soname (what the loader asks for), whatever links lead to it.
    get_filename_component(name "${library}" NAME)
    get_filename_component(real "${library}" REALPATH)
    if(TOLVEX_DEPLOY_PLATFORM STREQUAL "windows+pe")
        # A DLL keeps the name its maker gave it (Qt6Core.dll, not the lower-case link's).
        get_filename_component(name "${real}" NAME)
    endif()
    message(STATUS "Deploy: ${TOLVEX_DEPLOY_LIB_DIR}/${name}")
    file(COPY_FILE "${real}" "${lib_dir}/${name}" ONLY_IF_DIFFERENT)
    # A stripped package (CPack's) strips what our rules install, not these copies; MinGW's
    # runtime DLLs come with their symbols (libstdc++ alone is 23 MB of them).
    if(CMAKE_INSTALL_DO_STRIP AND TOLVEX_DEPLOY_PLATFORM STREQUAL "windows+pe" AND TOLVEX_DEPLOY_STRIP)
        execute_process(COMMAND "${TOLVEX_DEPLOY_STRIP}" --strip-unneeded "${lib_dir}/${name}"
            RESULT_VARIABLE stripped)
        if(NOT stripped EQUAL 0)
            message(FATAL_ERROR "Deploy: ${TOLVEX_DEPLOY_STRIP} failed on ${name}")
        endif()
    endif()
endforeach()
