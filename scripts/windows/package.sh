#!/usr/bin/env bash
# Assembles the Windows package from a cross-built application: the program, every DLL it and its
# plugins load from Qt and the MinGW runtime (found by walking their import tables), the Qt
# plugins it needs, the licences of the bundled fonts; then zips the folder.
# Usage: package.sh APP_BUILD_DIR PREFIX OUT_DIR   (build.sh calls it)
set -euo pipefail
app_build="$1"
prefix="$2"
out="$3"
repo="$(cd "$(dirname "$0")/../.." && pwd)"
target=x86_64-w64-mingw32

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$app_build/CMakeCache.txt")"
name="tolvex-ivrel-${version:-0}-windows-x64"
stage="$out/package/$name"
rm -rf "$out/package"
mkdir -p "$stage"

exe="$app_build/bin/tolvex-ivrel.exe"
[ -f "$exe" ] || { echo "No $exe" >&2; exit 1; }
cp "$exe" "$stage/"

# Plugins the program loads at run time: the window system, the style, image formats, TLS (for
# https) and network information.
for folder in platforms styles imageformats tls networkinformation; do
    [ -d "$prefix/plugins/$folder" ] || continue
    mkdir -p "$stage/$folder"
    for plugin in "$prefix/plugins/$folder"/*.dll; do
        case "$(basename "$plugin")" in
        qminimal.dll | qoffscreen.dll | qdirect2d.dll) continue ;; # test and unused platforms
        esac
        cp "$plugin" "$stage/$folder/"
    done
done

# The DLLs that are not Windows' own: Qt's from the prefix, the runtime from the posix compiler.
gcc_dir="$(dirname "$($target-g++-posix -print-libgcc-file-name)")"
search=("$prefix/bin" "$gcc_dir" "/usr/$target/lib")
find_dll() {
    local dir
    for dir in "${search[@]}"; do
        if [ -f "$dir/$1" ]; then
            echo "$dir/$1"
            return 0
        fi
    done
    return 1
}
declare -A seen=()
queue=()
while IFS= read -r -d '' file; do queue+=("$file"); done < <(find "$stage" -name '*.exe' -print0 -o -name '*.dll' -print0)
while [ ${#queue[@]} -gt 0 ]; do
    file="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r dll; do
        key="${dll,,}"
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        if found="$(find_dll "$dll")"; then
            cp "$found" "$stage/"
            queue+=("$stage/$dll")
        fi
    done < <($target-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# Windows' own DLLs are the only ones left unresolved; anything else would fail at start.
missing=()
for dll in "${!seen[@]}"; do
    [ -f "$stage/$dll" ] || ls "$stage" | grep -qixF "$dll" && continue
    case "$dll" in
    api-ms-win-* | advapi32.dll | bcrypt.dll | comdlg32.dll | crypt32.dll | d3d11.dll | d3d9.dll | \
        dwmapi.dll | dwrite.dll | dxgi.dll | gdi32.dll | imm32.dll | iphlpapi.dll | kernel32.dll | \
        msvcrt.dll | mpr.dll | ncrypt.dll | netapi32.dll | ole32.dll | oleaut32.dll | secur32.dll | \
        setupapi.dll | shell32.dll | shlwapi.dll | user32.dll | userenv.dll | uxtheme.dll | \
        version.dll | winmm.dll | winspool.drv | ws2_32.dll | wtsapi32.dll | dnsapi.dll | \
        authz.dll | comctl32.dll | d2d1.dll | d3d12.dll | dcomp.dll | ntdll.dll | shcore.dll | \
        wininet.dll | winhttp.dll | rpcrt4.dll | powrprof.dll | propsys.dll) ;;
    *) missing+=("$dll") ;;
    esac
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Not found for the package (neither Qt's, the runtime's nor Windows'): ${missing[*]}" >&2
    exit 1
fi

# Qt looks for its plugins beside the program; the file says so explicitly.
printf '[Paths]\nPlugins = .\n' >"$stage/qt.conf"

# The fonts are inside the program (its resources); their licences travel beside it.
for font in "$repo"/assets/fonts/*/; do
    [ -f "$font/LICENSE" ] || continue
    mkdir -p "$stage/licenses/fonts/$(basename "$font")"
    cp "$font/LICENSE" "$stage/licenses/fonts/$(basename "$font")/"
done

rm -f "$out/$name.zip"
(cd "$out/package" && zip -qr9 "$out/$name.zip" "$name")
echo "Package: $out/$name.zip ($(du -h "$out/$name.zip" | cut -f1))"
