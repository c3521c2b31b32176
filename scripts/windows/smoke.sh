#!/usr/bin/env bash
# Starts the Windows package under Wine on a virtual display, as a new user would: unpacks the zip
# into a fresh Wine prefix, points the program at the dev server on 127.0.0.1 through its .env,
# registers an owner, signs out and signs in again with the keyboard and mouse (xdotool), and
# checks what that left behind: the database under the prefix's %APPDATA%, the session token
# stored only through DPAPI (and opening again through it), and the app's fonts loaded. Then it
# starts the program again, signed in, and checks that no face lost its font data on the way to
# the dashboard. Screenshots go to the smoke folder. Every process it starts is ended when it ends.
#
# Usage: smoke.sh [PACKAGE.zip]   (default: the newest zip in build-windows/)
#   TOLVEX_SMOKE_DIR   where the prefix, logs and screenshots go (default build-windows/smoke)
#   TOLVEX_DEVSERVER   the Linux dev server (default build/bin/tolvex-devserver, built if missing)
#   TOLVEX_SMOKE_DISPLAY  the X display number for Xvfb (default: a free one Xvfb picks)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
here="$repo/scripts/windows"
zip="${1:-$(ls -t "$repo"/build-windows/*.zip 2>/dev/null | head -n1)}"
[ -n "$zip" ] && [ -f "$zip" ] || {
    echo "No package; make one with scripts/windows/build.sh" >&2
    exit 1
}
zip="$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")"
smoke="${TOLVEX_SMOKE_DIR:-$repo/build-windows/smoke}"
devserver="${TOLVEX_DEVSERVER:-$repo/build/bin/tolvex-devserver}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

bash "$here/setup.sh"
if [ ! -x "$devserver" ]; then
    echo "Building the dev server (Linux)"
    bash "$repo/scripts/setup.sh"
    cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$repo/build" --parallel "${TOLVEX_JOBS:-$(nproc)}" --target tolvex-devserver
fi

rm -rf "$smoke"
mkdir -p "$smoke/shots"
export WINEPREFIX="$smoke/prefix"
export WINEDEBUG=-all
# No Mono or Gecko: the program needs neither, and Wine would offer to download them.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY

xvfb_pid=""
server_pid=""
app_pid=""
finish() {
    local status=$?
    set +e
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    # Ends every Windows process of this prefix (the program, Wine's services), and only those.
    [ -d "$WINEPREFIX" ] && "$wineserver" -k 2>/dev/null
    [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    if [ "$status" -eq 0 ]; then
        echo "Smoke run passed; screenshots in $smoke/shots"
    else
        echo "Smoke run FAILED; logs and screenshots in $smoke" >&2
    fi
    exit "$status"
}
trap finish EXIT

step() { printf '== %s (%s)\n' "$1" "$(date +%T)"; }
fail() {
    echo "FAILED: $*" >&2
    shot failure || true
    exit 1
}
# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths="$1"
    shift
    for _ in $(seq 1 "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

step "Virtual display"
if [ -n "${TOLVEX_SMOKE_DISPLAY:-}" ]; then
    display="${TOLVEX_SMOKE_DISPLAY#:}"
    [ -e "/tmp/.X11-unix/X$display" ] && fail "Display :$display is taken"
    Xvfb ":$display" -screen 0 1366x768x24 -nolisten tcp >"$smoke/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 100 test -e "/tmp/.X11-unix/X$display" || fail "Xvfb did not start (see $smoke/xvfb.log)"
else
    # A free display number, chosen by Xvfb itself.
    exec 3>"$smoke/display"
    Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp >"$smoke/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    wait_for 100 test -s "$smoke/display" || fail "Xvfb did not start (see $smoke/xvfb.log)"
    display="$(head -n1 "$smoke/display")"
fi
export DISPLAY=":$display"
shot() { import -window root "$smoke/shots/$1.png"; }

step "Fresh Wine prefix $WINEPREFIX"
"$wine" wineboot --init >"$smoke/wineboot.log" 2>&1 || true
"$wineserver" -w
[ -d "$WINEPREFIX/drive_c/users" ] || fail "Wine did not make its prefix (see $smoke/wineboot.log)"
user_dir="$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n1)"
appdata="$user_dir/AppData/Roaming"

step "Unpacking $(basename "$zip") into C:\\Program Files"
unzip -q "$zip" -d "$WINEPREFIX/drive_c/Program Files"
app_dir="$(find "$WINEPREFIX/drive_c/Program Files" -maxdepth 2 -name tolvex-ivrel.exe -printf '%h\n' | head -n1)"
[ -n "$app_dir" ] || fail "The package holds no tolvex-ivrel.exe"

step "Dev server"
"$devserver" --port 0 --db "$smoke/devserver.db" >"$smoke/devserver.log" 2>&1 &
server_pid=$!
server_url() { grep -o 'listening on http://[^ ]*' "$smoke/devserver.log" | head -n1 | cut -d' ' -f3; }
wait_for 100 server_url >/dev/null || fail "The dev server did not start (see $smoke/devserver.log)"
base_url="$(server_url)"
case "$base_url" in http://127.0.0.1:*) ;; *) fail "The dev server is not on 127.0.0.1: $base_url" ;; esac
printf 'API_BASE_URL=%s\n' "$base_url" >"$app_dir/.env"
echo "$base_url"

# The DPAPI check opens the stored token with a separate Windows program in the same prefix.
x86_64-w64-mingw32-gcc-posix -O2 -Wall -Wextra -Werror -o "$smoke/dpapi_unprotect.exe" \
    "$here/dpapi_unprotect.c" -lcrypt32

start_app() {
    # Qt writes its log to stderr (not the debugger channel) when told to; it is the app's log.
    # Wine keeps QT_* variables of the host from Windows programs; WINEQT_* reach them as QT_*.
    (cd "$app_dir" && WINEQT_FORCE_STDERR_LOGGING=1 exec "$wine" tolvex-ivrel.exe) >>"$smoke/${1:-app}.log" 2>&1 &
    app_pid=$!
}
window() { xdotool search --onlyvisible --name '^Tolvex Ivrel$' 2>/dev/null | head -n1; }
has_window() { [ -n "$(window)" ]; }

step "Program start"
start_app
wait_for 900 has_window || fail "No window appeared within 90 s (see $smoke/app.log)"
win="$(window)"
sleep 3 # the first frame and the fonts
xdotool windowfocus --sync "$win" 2>/dev/null || true
shot 01-sign-in
echo "Window $win: $(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"

email="owner.$(date +%s)@example.com"
password="monsoon-rain-7"
type_text() { xdotool type --delay 30 "$1"; }

step "Register an owner ($email)"
# From the first field, one step back is the "Register Now" link.
xdotool key --delay 150 shift+Tab Return
sleep 2
shot 02-register
type_text "Asha Verma"
xdotool key Tab
type_text "$email"
# Phone, date of birth, its calendar button and the business name stay empty.
xdotool key --delay 100 Tab Tab Tab Tab Tab
type_text "$password"
# Past the show-password button to the confirmation.
xdotool key --delay 100 Tab Tab
type_text "$password"
shot 03-register-filled
xdotool key Return
registered() { grep -q 'POST /api/v1/auth/register -> 201' "$smoke/devserver.log"; }
wait_for 300 registered || fail "The server saw no successful registration (see $smoke/devserver.log)"
sleep 4
shot 04-registered

step "Sign out and sign in again"
# The sign-out button sits at the foot of the sidebar, left of the window's bottom edge.
geometry="$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
height="${geometry#*x}"
xdotool mousemove --window "$win" 164 $((height - 68)) click 1
sleep 3
shot 05-signed-out
type_text "$email"
xdotool key Tab
type_text "$password"
xdotool key Return
signed_in() { grep -q 'POST /api/v1/auth/login -> 200' "$smoke/devserver.log"; }
wait_for 300 signed_in || fail "The server saw no successful sign-in (see $smoke/devserver.log)"
sleep 5
shot 06-signed-in

step "Checks"
database="$(find "$appdata" -name 'real_estate_user_*.db' | head -n1)"
[ -n "$database" ] || fail "No user database under %APPDATA% ($appdata)"
echo "Database: ${database#"$WINEPREFIX/"}"
[ "$(sqlite3 "$database" 'PRAGMA integrity_check')" = ok ] || fail "The database is damaged"

ini="$(find "$appdata" -name 'TolvexIvrel.ini' | head -n1)"
[ -n "$ini" ] || fail "No preferences file under %APPDATA%"
stored="$(sed -n 's/^auth_jwt_token=//p' "$ini" | tr -d '"\r' | head -n1)"
[ -n "$stored" ] || fail "No stored session token in $ini"
printf '%s' "$stored" | base64 -d >"$smoke/token.blob" || fail "The stored token is not base64"
# The token the server issued must open from the blob through DPAPI, and not be in it in clear.
(cd "$smoke" && "$wine" dpapi_unprotect.exe token.blob token.plain) >"$smoke/dpapi.log" 2>&1 ||
    fail "DPAPI did not open the stored token (see $smoke/dpapi.log)"
token="$(cat "$smoke/token.plain")"
[ ${#token} -ge 32 ] || fail "DPAPI gave back no token"
digest="$(printf '%s' "$token" | sha256sum | cut -d' ' -f1)"
known="$(sqlite3 "$smoke/devserver.db" "SELECT count(*) FROM tokens WHERE digest = '$digest'")"
[ "$known" = 1 ] || fail "The token DPAPI opened is not one the server issued"
# -e: a token may begin with "-", which grep would read as an option and then check nothing.
if grep -qF -e "$token" "$ini" || grep -qaF -e "$token" "$smoke/token.blob"; then
    fail "The session token is stored in clear"
fi
echo "Session token: stored as a DPAPI blob of $(stat -c %s "$smoke/token.blob") bytes; opens to the issued token"

grep -q '\[AppFonts\] Could not load' "$smoke/app.log" && fail "A font did not load (see $smoke/app.log)"
fonts="$(grep -o '\[AppFonts\] Loaded.*' "$smoke/app.log" | head -n1)"
case "$fonts" in
*Outfit*Inter* | *Inter*Outfit*) echo "$fonts" ;;
*) fail "The app's log does not show Outfit and Inter loaded (see $smoke/app.log)" ;;
esac

step "Start again, signed in"
# The start that opens on the owner's dashboard. A DirectWrite face that can no longer read its
# font (as one added from memory cannot under Wine once GDI lets it go) draws no glyphs of its
# own: its text comes out in a fallback face, and Qt logs the failed table reads.
"$wineserver" -k 2>/dev/null || true
{ wait "$app_pid"; } 2>/dev/null || true
start_app app-signed-in
wait_for 900 has_window || fail "No window appeared on the signed-in start (see $smoke/app-signed-in.log)"
sleep 5 # the dashboard's first frame and its first refresh
shot 07-signed-in-start
grep -q "\[AppFonts\] Loaded.*Outfit.*from the faces' folder" "$smoke/app-signed-in.log" ||
    fail "The faces were not added from the faces' folder (see $smoke/app-signed-in.log)"
if grep -q 'TryGetFontTable failed' "$smoke/app-signed-in.log"; then
    fail "A face lost its font data on the signed-in start (see $smoke/app-signed-in.log)"
fi
echo "Signed-in start: faces from the faces' folder, no face lost its data"
