#!/usr/bin/env bash
# Tries the Windows release under Wine on a virtual display, as a new user would: installs the
# 64-bit installer silently into a fresh Wine prefix and starts the installed program; signs in
# without a server (the sentence that says how to set one); points the program at the dev server
# on 127.0.0.1 through its .env, registers an owner, signs out and signs in again with the keyboard
# and mouse (xdotool), and checks what that left behind: the database under the prefix's %APPDATA%
# (a copy of the file alone, taken while the program runs, holds the records), the session token
# stored only through DPAPI (and opening again through it), the app's fonts loaded, and the
# process gone once its window is closed. Then it starts the program again, signed in, and checks
# that no face lost its font data on the way to the dashboard; signs in as a renter, saves a
# receipt as PDF (no printer is installed) and reads it back with pdftotext; and accepts an
# offered update whose installer is then cancelled, after which the release is offered again.
# Screenshots go to the smoke folder. Every process it starts is ended when it ends.
#
# Usage: smoke.sh [PACKAGE.zip]   (default: the newest zip in build-windows/; the installer is
#                                  the .exe of the same name beside it)
#   TOLVEX_SMOKE_DIR   where the prefix, logs and screenshots go (default build-windows/smoke)
#   TOLVEX_DEVSERVER   the Linux dev server (default build/bin/tolvex-devserver, built if missing)
#   TOLVEX_PORTAL_SEED the Linux renter seed (default build/bin/tolvex-portal-seed, built if missing)
#   TOLVEX_SMOKE_DISPLAY  the X display number for Xvfb (default: a free one Xvfb picks)
#   TOLVEX_SMOKE_RECEIPT_X, _Y  where the newest receipt's "Receipt PDF" button is, in the
#                      window's pixels, once the portal is scrolled to its foot (default 1069, 182)
set -euo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
here="$repo/scripts/windows"
zip="${1:-$(ls -t "$repo"/build-windows/*.zip 2>/dev/null | head -n1)}"
[ -n "$zip" ] && [ -f "$zip" ] || {
    echo "No package; make one with scripts/windows/build.sh" >&2
    exit 1
}
zip="$(cd "$(dirname "$zip")" && pwd)/$(basename "$zip")"
installer="${zip%.zip}.exe"
[ -f "$installer" ] || {
    echo "No installer $installer beside the zip; make both with scripts/windows/build.sh" >&2
    exit 1
}
smoke="${TOLVEX_SMOKE_DIR:-$repo/build-windows/smoke}"
devserver="${TOLVEX_DEVSERVER:-$repo/build/bin/tolvex-devserver}"
portal_seed="${TOLVEX_PORTAL_SEED:-$repo/build/bin/tolvex-portal-seed}"
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

bash "$here/setup.sh"
if [ ! -x "$devserver" ] || [ ! -x "$portal_seed" ]; then
    echo "Building the dev server and the renter seed (Linux)"
    bash "$repo/scripts/setup.sh"
    cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$repo/build" --parallel "${TOLVEX_JOBS:-$(nproc)}" \
        --target tolvex-devserver tolvex-portal-seed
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
# Wine links Documents, Downloads, the desktop and the rest to this machine's home folder: made
# folders of the prefix instead, so what the program saves stays in the prefix (and a receipt
# from an earlier run is not found there).
for link in "$user_dir"/*; do
    if [ -L "$link" ]; then
        rm "$link"
        mkdir "$link"
    fi
done

step "The zip"
unzip -l "$zip" | grep -qE '[ /]tolvex-ivrel\.exe$' || fail "The zip holds no tolvex-ivrel.exe"

step "Installing $(basename "$installer") silently"
objdump_format="$(x86_64-w64-mingw32-objdump -f "$installer" | sed -n 's/.*file format //p')"
[ "$objdump_format" = pei-x86-64 ] || fail "The installer is no 64-bit program ($objdump_format)"
"$wine" "$installer" /S >"$smoke/install.log" 2>&1 || fail "The installer failed (see $smoke/install.log)"
"$wineserver" -w
app_dir="$WINEPREFIX/drive_c/Program Files/Tolvex Ivrel"
[ -f "$app_dir/tolvex-ivrel.exe" ] || fail "Nothing installed in C:\\Program Files\\Tolvex Ivrel"
[ -f "$app_dir/Uninstall.exe" ] || fail "No uninstaller in C:\\Program Files\\Tolvex Ivrel"
[ -e "$WINEPREFIX/drive_c/Program Files (x86)/Tolvex Ivrel" ] && fail "Installed into the 32-bit program files"
menu_entry="$(find "$WINEPREFIX/drive_c" -path '*Start Menu/Programs/Tolvex Ivrel/Tolvex Ivrel.lnk' | head -n1)"
[ -n "$menu_entry" ] || fail "No Start-menu entry"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvexIvrel'
"$wine" reg query "$uninstall_key" >"$smoke/uninstall-key.txt" 2>&1 || fail "No uninstall entry ($uninstall_key)"
grep -q 'DisplayIcon.*tolvex-ivrel\.exe' "$smoke/uninstall-key.txt" || fail "The uninstall entry has no icon"
echo "Installed: C:\\Program Files\\Tolvex Ivrel, ${menu_entry#"$WINEPREFIX/drive_c/"}"

step "Dev server"
# One renter for the receipt, and a newer release whose file is the installer itself: the update
# that the cancelled installer leaves uninstalled.
renter_email="priya.sharma@example.com"
renter_password="monsoon-rain-8"
cat >"$smoke/releases.json" <<EOF
{"releases": [{"id": "rel-2", "version_name": "1.1.0", "version_code": 2, "platform": "windows",
  "file_extension": "exe", "file": "$installer", "release_notes": ["Faster sync"]}]}
EOF
"$devserver" --port 0 --db "$smoke/devserver.db" --releases "$smoke/releases.json" \
    --renter "$renter_email:$renter_password:41" >"$smoke/devserver.log" 2>&1 &
server_pid=$!
server_url() { grep -o 'listening on http://[^ ]*' "$smoke/devserver.log" | head -n1 | cut -d' ' -f3; }
wait_for 100 server_url >/dev/null || fail "The dev server did not start (see $smoke/devserver.log)"
base_url="$(server_url)"
case "$base_url" in http://127.0.0.1:*) ;; *) fail "The dev server is not on 127.0.0.1: $base_url" ;; esac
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
app_running() { kill -0 "$app_pid" 2>/dev/null; }
app_ended() { ! app_running; }
# Starts the program and waits for its window and first frames.
start_and_show() {
    start_app "$1"
    wait_for 900 has_window || fail "No window appeared within 90 s (see $smoke/$1.log)"
    win="$(window)"
    sleep "${2:-3}"
    xdotool windowfocus --sync "$win" 2>/dev/null || true
}
# Closes the window as a user does (Alt+F4); the process must be gone soon after.
close_app() {
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    xdotool key alt+F4
    wait_for 300 app_ended || fail "The process stayed 30 s after its window was closed ($1)"
    { wait "$app_pid"; } 2>/dev/null || true
    app_pid=""
    "$wineserver" -w
}
type_text() { xdotool type --delay 30 "$1"; }
# Clicks at a point of the window, in the window's own pixels.
click_at() { xdotool mousemove --window "$win" "$1" "$2" click 1; }
window_height() {
    local geometry
    geometry="$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
    echo "${geometry#*x}"
}

step "Sign-in without a server"
# The build's placeholder address and no .env: the sign-in says so instead of trying.
start_and_show app-no-server
shot 01-sign-in
echo "Window $win: $(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')"
type_text "owner@example.com"
xdotool key Tab
type_text "any-password-1"
xdotool key Return
sleep 2
shot 02-no-server-sentence
[ "$(grep -c ' -> ' "$smoke/devserver.log")" = 0 ] || fail "The server was asked without being named"
no_server='Sign-in failed: No server is set up for this copy of Tolvex Ivrel. To set one, put a file named .env beside tolvex-ivrel.exe with the line API_BASE_URL=https://your-server/api/v1 and start the app again.'
grep -qF -e "$no_server" "$smoke/app-no-server.log" ||
    fail "The sign-in did not say that no server is set up (see $smoke/app-no-server.log)"
echo "Sign-in without a server: \"${no_server#Sign-in failed: }\""
close_app "sign-in without a server"
printf 'API_BASE_URL=%s\n' "$base_url" >"$app_dir/.env"

step "Program start"
start_and_show app

email="owner.$(date +%s)@example.com"
password="monsoon-rain-7"

step "Register an owner ($email)"
# From the first field, one step back is the "Register Now" link.
xdotool key --delay 150 shift+Tab Return
sleep 2
shot 03-register
type_text "Asha Verma"
xdotool key Tab
type_text "$email"
# Phone, date of birth, its calendar button and the business name stay empty.
xdotool key --delay 100 Tab Tab Tab Tab Tab
type_text "$password"
# Past the show-password button to the confirmation.
xdotool key --delay 100 Tab Tab
type_text "$password"
shot 04-register-filled
xdotool key Return
registered() { grep -q 'POST /api/v1/auth/register -> 201' "$smoke/devserver.log"; }
wait_for 300 registered || fail "The server saw no successful registration (see $smoke/devserver.log)"
sleep 4
shot 05-registered

step "Sign out and sign in again"
# The sign-out button sits at the foot of the sidebar, left of the window's bottom edge.
click_at 164 $(($(window_height) - 68))
sleep 3
shot 06-signed-out
type_text "$email"
xdotool key Tab
type_text "$password"
xdotool key Return
signed_in() { grep -q 'POST /api/v1/auth/login -> 200' "$smoke/devserver.log"; }
wait_for 300 signed_in || fail "The server saw no successful sign-in (see $smoke/devserver.log)"
sleep 5
shot 07-signed-in

step "Checks"
database="$(find "$appdata" -name 'real_estate_user_*.db' | head -n1)"
[ -n "$database" ] || fail "No user database under %APPDATA% ($appdata)"
echo "Database: ${database#"$WINEPREFIX/"}"
[ "$(sqlite3 "$database" 'PRAGMA integrity_check')" = ok ] || fail "The database is damaged"
# A backup as a landlord makes it: the file Settings names, copied alone while the program runs.
cp "$database" "$smoke/backup.db"
[ "$(sqlite3 "$smoke/backup.db" 'PRAGMA integrity_check')" = ok ] || fail "The copy of the database is damaged"
[ "$(sqlite3 "$smoke/backup.db" "SELECT count(*) FROM users WHERE email = '$email'")" = 1 ] ||
    fail "A copy of the database file taken while the program runs does not hold the owner"
echo "Backup copy: $(sqlite3 "$smoke/backup.db" 'SELECT count(*) FROM users') user(s); the log beside the file holds $(stat -c %s "$database-wal" 2>/dev/null || echo 0) bytes"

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
close_app "after signing in"

step "Start again, signed in"
# The start that opens on the owner's dashboard. A DirectWrite face that can no longer read its
# font (as one added from memory cannot under Wine once GDI lets it go) draws no glyphs of its
# own: its text comes out in a fallback face, and Qt logs the failed table reads.
start_and_show app-signed-in 5
shot 08-signed-in-start
grep -q "\[AppFonts\] Loaded.*Outfit.*from the faces' folder" "$smoke/app-signed-in.log" ||
    fail "The faces were not added from the faces' folder (see $smoke/app-signed-in.log)"
if grep -q 'TryGetFontTable failed' "$smoke/app-signed-in.log"; then
    fail "A face lost its font data on the signed-in start (see $smoke/app-signed-in.log)"
fi
echo "Signed-in start: faces from the faces' folder, no face lost its data"
close_app "the signed-in start"

step "A receipt saved as PDF"
# The renter's file as the owner's sync would have filled it, and the start signed out.
XDG_DATA_HOME="$appdata" "$portal_seed" --renter "API_41:प्रिया शर्मा" >"$smoke/portal-seed.log" 2>&1 ||
    fail "The renter's records were not written (see $smoke/portal-seed.log)"
sed -i '/^\(auth_jwt_token\|auth_user_cache\|active_user_id\)=/d' "$ini"
start_and_show app-renter
type_text "$renter_email"
xdotool key Tab
type_text "$renter_password"
xdotool key Return
renter_in() { [ "$(grep -c 'POST /api/v1/auth/login -> 200' "$smoke/devserver.log")" -ge 2 ]; }
wait_for 300 renter_in || fail "The renter could not sign in (see $smoke/devserver.log)"
sleep 5
shot 09-portal
# The receipts are at the foot of the portal; the first "Receipt PDF" button is the newest one.
xdotool mousemove --window "$win" 600 400
for _ in $(seq 1 15); do xdotool click 5; done
sleep 1
shot 10-portal-receipts
click_at "${TOLVEX_SMOKE_RECEIPT_X:-1069}" "${TOLVEX_SMOKE_RECEIPT_Y:-182}"
sleep 3
shot 11-save-dialog
# No printer in the prefix: the save dialog, in the documents folder, with the receipt's name.
xdotool key Return
sleep 3
shot 12-receipt-saved
receipt="$(find "$user_dir" -name 'Receipt_*.pdf' 2>/dev/null | head -n1)"
[ -n "$receipt" ] || fail "No receipt PDF was saved"
pdftotext "$receipt" "$smoke/receipt.txt" || fail "pdftotext could not read $receipt"
grep -q 'प्रिया शर्मा' "$smoke/receipt.txt" || fail "The receipt does not read back the renter's name"
grep -q 'INR ' "$smoke/receipt.txt" || fail "The receipt does not read back its amounts"
echo "Receipt: ${receipt#"$WINEPREFIX/"} ($(stat -c %s "$receipt") bytes), reads back"

step "An update whose installer is cancelled is offered again"
close_app "the renter's start"
printf 'real_estate_ota_update_base_url=%s\n' "$base_url" >>"$ini"
downloads() { grep -c 'GET /api/v1/releases/rel-2/download -> 200' "$smoke/devserver.log"; }
checks() { grep -c 'GET /api/v1/releases/check-update -> 200' "$smoke/devserver.log"; }
setup_window() { xdotool search --onlyvisible --name 'Setup' 2>/dev/null | head -n1; }
setup_shown() { [ -n "$(setup_window)" ]; }
setup_gone() { [ -z "$(setup_window)" ]; }
# Accepts the offered release ("Update Now", clicked: the dialog sits at the window's middle),
# waits for its installer and cancels it as a user who changed their mind: Escape (the question
# about the installed version, or the wizard's Cancel), and "Yes" to a question whether to quit.
accept_and_cancel() {
    local checked="$1" shots="$2"
    asked() { [ "$(checks)" -ge "$checked" ]; }
    wait_for 300 asked || fail "The program did not ask for updates (check $checked)"
    sleep 2
    shot "$shots-offered"
    read -r width height < <(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: \([0-9]*\)x\([0-9]*\)/\1 \2/p')
    click_at $((width / 2 + 112)) $((height / 2 + 87))
    wait_for 600 setup_shown || fail "No installer started after \"Update Now\" (check $checked)"
    [ "$(downloads)" = "$checked" ] || fail "The release was not downloaded again (check $checked)"
    sleep 2
    shot "$shots-installer"
    for _ in 1 2 3; do
        setup_gone && break
        xdotool windowfocus --sync "$(setup_window)" 2>/dev/null || true
        xdotool key Escape
        sleep 2
        setup_gone && break
        shot "$shots-installer-question"
        xdotool key Return
        sleep 2
    done
    wait_for 300 setup_gone || fail "The installer did not close when cancelled"
    sleep 1
    shot "$shots-cancelled"
}
start_and_show app-update 5
accept_and_cancel 1 13-update
close_app "after the cancelled update"
recorded="$(sed -n 's/^real_estate_installed_version_code=//p' "$ini" | tr -d '\r')"
echo "Recorded at the installer's launch: version code ${recorded:-none}"
# The program still runs build 1: the release is offered, and downloaded, again.
start_and_show app-update-again 5
accept_and_cancel 2 14-update-again
echo "Offered and downloaded again after the cancelled installer"
close_app "the last start"
