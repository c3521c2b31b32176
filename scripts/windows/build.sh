#!/usr/bin/env bash
# Builds the Windows package on Debian: cross-compiles Qt, SQLite and QCoro for x86_64-w64-mingw32
# once into a cache folder outside the work tree, then the application, and zips the program with
# its Qt libraries and plugins, the MinGW runtime, fonts and assets.
#
#   TOLVEX_WINDOWS_CACHE  the cache (default ~/.cache/tolvex-ivrel-windows); delete it to start over
#   TOLVEX_WINDOWS_OUT    the application's build and the zip (default build-windows/)
#   TOLVEX_WINDOWS_JOBS   parallel compile jobs (default: TOLVEX_JOBS, else all cores)
#   TOLVEX_API_BASE_URL     the account and sync server built in (else the placeholder: sign-in
#                           then asks for a .env beside the exe naming one)
#   TOLVEX_UPDATE_BASE_URL  the update server built in (else the placeholder)
#   TOLVEX_BUILD_NUMBER     the build number, the version code updates compare (default 1)
#
# Makes the zip and the 64-bit installer, both named as the updater names its download.
#
# Each library stage leaves a stamp in the cache and is skipped on later runs, so a rebuild of the
# application alone takes minutes. A stage that fails leaves no stamp and is retried next time.
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
here="$repo/scripts/windows"
cache="${TOLVEX_WINDOWS_CACHE:-$HOME/.cache/tolvex-ivrel-windows}"
out="${TOLVEX_WINDOWS_OUT:-$repo/build-windows}"
jobs="${TOLVEX_WINDOWS_JOBS:-${TOLVEX_JOBS:-$(nproc)}}"

qt_version=6.4.2
qt_source_version=6.4.2+dfsg-10
qtsvg_source_version=6.4.2-2
sqlite_source_version=3.40.1-2+deb12u2
target=x86_64-w64-mingw32

prefix="$cache/windows-x64"
toolchain="$cache/toolchain-$target.cmake"
stamps="$cache/stamps"
sources="$cache/sources"
work="$cache/work"
logs="$cache/logs"

bash "$here/setup.sh"
mkdir -p "$cache" "$stamps" "$sources" "$work" "$logs" "$prefix"

host_qt="$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)"
case "$host_qt" in
"$qt_version"+*) ;;
*)
    echo "The host Qt tools are $host_qt; the cross-built Qt must be the same version ($qt_version)." >&2
    exit 1
    ;;
esac

step() { printf '\n== %s (%s)\n' "$1" "$(date +%T)"; }

# Runs a long command with its output in a log; on failure shows the log's end.
logged() {
    local log="$logs/$1.log"
    shift
    if ! "$@" >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "Failed; the whole log is $log" >&2
        return 1
    fi
}

# Without the find-root rules CMake would take the Linux headers and libraries.
cat >"$toolchain.new" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $target-gcc-posix)
set(CMAKE_CXX_COMPILER $target-g++-posix)
set(CMAKE_RC_COMPILER $target-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$target $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF
if cmp -s "$toolchain.new" "$toolchain"; then rm "$toolchain.new"; else mv "$toolchain.new" "$toolchain"; fi

# pkg-config must see only the Windows libraries, never the host's.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH

# Debian source packages through a private source list, so the system's apt setup is untouched.
apt_dir="$cache/apt"
apt_options=(
    -o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
    -o "APT::Sandbox::User=root"
)
fetch_sources() {
    if [ ! -f "$stamps/apt-lists" ]; then
        step "Debian source lists"
        mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
        local uri suite
        uri="$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n1)"
        suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
        cat >"$apt_dir/sources.list.d/source.sources" <<EOF
Types: deb-src
URIs: ${uri:-http://deb.debian.org/debian}
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
        logged apt-update apt-get "${apt_options[@]}" update
        touch "$stamps/apt-lists"
    fi
    local package version
    for spec in "$@"; do
        package="${spec%=*}"
        version="${spec#*=}"
        if [ ! -f "$sources/${package}_${version#*:}.dsc" ]; then
            step "Source of $package $version"
            # The .dsc may arrive without its tarballs: a failed fetch keeps none of it, so the
            # next run asks again.
            (cd "$sources" && logged "source-$package" apt-get "${apt_options[@]}" source --download-only "$package=$version") || {
                rm -f "$sources/${package}_${version#*:}".*
                return 1
            }
        fi
    done
}

# Unpacks a source package with Debian's patches applied (their security fixes among them).
unpack() {
    local package="$1" version="$2" dest="$work/$1"
    if [ ! -f "$dest/.unpacked-$version" ]; then
        rm -rf "$dest"
        (cd "$work" && logged "unpack-$package" dpkg-source -x "$sources/${package}_${version}.dsc" "$dest")
        touch "$dest/.unpacked-$version"
    fi
    echo "$dest"
}

fetch_sources "qt6-base=$qt_source_version" "sqlite3=$sqlite_source_version"

stamp="$stamps/qtbase-$qt_source_version"
if [ ! -f "$stamp" ]; then
    step "Qt $qt_version base for Windows (the long one: 30 to 60 minutes)"
    src="$(unpack qt6-base "$qt_source_version")"
    rm -rf "$work/qtbase-build"
    mkdir -p "$work/qtbase-build"
    # Debian's source lacks some bundled code: no SQL module (the application has its own SQLite)
    # and no tablet support (wintab.h).
    (cd "$work/qtbase-build" && logged qtbase-configure "$src/configure" -prefix "$prefix" \
        -xplatform win32-g++ -qt-host-path /usr -release -nomake examples -nomake tests \
        -no-opengl -no-dbus -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
        -qt-pcre -schannel -no-openssl -no-feature-sql -no-feature-vulkan \
        -no-feature-tabletevent -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
    logged qtbase-build cmake --build "$work/qtbase-build" --parallel "$jobs"
    logged qtbase-install cmake --install "$work/qtbase-build"
    rm -rf "$work/qtbase-build" "$src"
    touch "$stamp"
fi

stamp="$stamps/sqlite-$sqlite_source_version"
if [ ! -f "$stamp" ]; then
    step "SQLite for Windows"
    src="$(unpack sqlite3 "$sqlite_source_version")"
    # The amalgamation is generated by the source tree's own build, natively.
    rm -rf "$work/sqlite-amalgamation" "$work/sqlite-build"
    mkdir -p "$work/sqlite-amalgamation" "$work/sqlite-build"
    (cd "$work/sqlite-amalgamation" && logged sqlite-configure "$src/configure" &&
        logged sqlite-amalgamation make sqlite3.c)
    logged sqlite-cmake cmake -S "$here/sqlite" -B "$work/sqlite-build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DSQLITE_AMALGAMATION_DIR="$work/sqlite-amalgamation"
    logged sqlite-build cmake --build "$work/sqlite-build" --parallel "$jobs"
    logged sqlite-install cmake --install "$work/sqlite-build"
    rm -rf "$work/sqlite-amalgamation" "$work/sqlite-build" "$src"
    touch "$stamp"
fi

# Qt Svg: no code of the program draws SVG, so the package goes without it while Debian's archive
# here serves no qt6-svg source; once it does, this stage builds it and the install rules ship its
# image-format and icon-engine plugins.
stamp="$stamps/qtsvg-$qtsvg_source_version"
if [ ! -f "$stamp" ]; then
    if fetch_sources "qt6-svg=$qtsvg_source_version" 2>/dev/null; then
        step "Qt $qt_version Svg for Windows"
        src="$(unpack qt6-svg "$qtsvg_source_version")"
        rm -rf "$work/qtsvg-build"
        mkdir -p "$work/qtsvg-build"
        (cd "$work/qtsvg-build" && logged qtsvg-configure "$prefix/bin/qt-configure-module" "$src" -- -G Ninja)
        logged qtsvg-build cmake --build "$work/qtsvg-build" --parallel "$jobs"
        logged qtsvg-install cmake --install "$work/qtsvg-build"
        rm -rf "$work/qtsvg-build" "$src"
        touch "$stamp"
    else
        echo "Qt Svg: the qt6-svg $qtsvg_source_version source could not be fetched" \
            "($logs/source-qt6-svg.log); the package goes without Qt Svg."
    fi
fi

qcoro_version="$(dpkg-query -W -f='${Version}' qcoro-qt6-dev)"
stamp="$stamps/qcoro-$qcoro_version-$(cat "$here/qcoro/"* | sha256sum | cut -c1-12)"
if [ ! -f "$stamp" ]; then
    step "QCoro for Windows"
    rm -rf "$work/qcoro-build"
    logged qcoro-cmake cmake -S "$here/qcoro" -B "$work/qcoro-build" -G Ninja \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
    logged qcoro-build cmake --build "$work/qcoro-build" --parallel "$jobs"
    logged qcoro-install cmake --install "$work/qcoro-build"
    rm -rf "$work/qcoro-build" "$stamps"/qcoro-*
    touch "$stamp"
fi

if [ "${TOLVEX_WINDOWS_LIBRARIES_ONLY:-0}" = 1 ]; then
    echo "Libraries ready in $prefix"
    exit 0
fi

step "The application for Windows"
app_build="$out/build"
# The build's settings from the environment; an unset one goes back to the project's default
# (a value given to an earlier run would otherwise stay in the build's cache).
settings=()
for pair in TOLVEX_API_BASE_URL:TOLVEX_DEFAULT_API_BASE_URL \
    TOLVEX_UPDATE_BASE_URL:TOLVEX_DEFAULT_UPDATE_BASE_URL TOLVEX_BUILD_NUMBER:TOLVEX_BUILD_NUMBER; do
    variable="${pair%%:*}"
    setting="${pair#*:}"
    if [ -n "${!variable:-}" ]; then
        settings+=("-D$setting=${!variable}")
    else
        settings+=("-U$setting")
    fi
done
# The tests, tools and benchmarks stay out: they do not run on this machine.
cmake -S "$repo" -B "$app_build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DTOLVEX_BUILD_TESTS=OFF -DTOLVEX_BUILD_TOOLS=OFF "${settings[@]}" >"$logs/app-cmake.log" 2>&1 || {
    tail -n 40 "$logs/app-cmake.log" >&2
    exit 1
}
cmake --build "$app_build" --parallel "$jobs"

step "The package"
# The project's own install rules and CPack lay out the folder (the Qt libraries and plugins, the
# runtime DLLs found through the import tables, the fonts' licences), zip it and make the
# installer of it.
rm -rf "$out/cpack"
cpack --config "$app_build/CPackConfig.cmake" -G "ZIP;NSIS64" -B "$out/cpack" >"$logs/app-cpack.log" 2>&1 || {
    tail -n 40 "$logs/app-cpack.log" >&2
    exit 1
}
rm -f "$out"/*.zip "$out"/*.exe
for made in "$out"/cpack/*.zip "$out"/cpack/*.exe; do
    [ -f "$made" ] || {
        echo "CPack made no $(basename "$made") (see $logs/app-cpack.log)" >&2
        exit 1
    }
    mv "$made" "$out/"
    echo "Package: $out/$(basename "$made") ($(du -h "$out/$(basename "$made")" | cut -f1))"
done
