#!/usr/bin/env bash
# Walks the app as a new user would, under a virtual X display with the dev server: register,
# settings, dark mode, a narrow window, a wide one. Saves a screenshot of each step to OUT_DIR
# (default: build/ui-tour) to be looked at by eye. Needs a built tree (bash scripts/build.sh).
#   bash tools/ui-tour/tour.sh            DISPLAY_NUM=42 OUT_DIR=/tmp/tour BUILD_DIR=build
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir="${BUILD_DIR:-build}"
out_dir="${OUT_DIR:-$build_dir/ui-tour}"
display=":${DISPLAY_NUM:-42}"
app="$build_dir/bin/tolvex-ivrel"
devserver="$build_dir/bin/tolvex-devserver"

need=()
command -v xdotool >/dev/null || need+=(xdotool)
command -v import >/dev/null || need+=(imagemagick)
command -v Xvfb >/dev/null || need+=(xvfb)
if [ ${#need[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
[ -x "$app" ] || { echo "Build first: bash scripts/build.sh" >&2; exit 1; }

mkdir -p "$out_dir"
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    cp "$work/app.log" "$out_dir/app.log" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY="$display"

"$devserver" --port 0 >"$work/server.log" 2>&1 &
pids+=($!)
base_url=""
for _ in $(seq 1 100); do
    base_url="$(grep -o 'listening on http://[^ ]*' "$work/server.log" | head -n1 | cut -d' ' -f3)" || true
    [ -n "$base_url" ] && break
    sleep 0.1
done
[ -n "$base_url" ] || { echo "The dev server did not start" >&2; exit 1; }

# A home of its own, so the tour never touches the user's files.
export HOME="$work/home"
mkdir -p "$HOME"
cp "$app" "$work/tolvex-ivrel"
printf 'API_BASE_URL=%s\n' "$base_url" >"$work/.env"
"$work/tolvex-ivrel" >"$work/app.log" 2>&1 &
pids+=($!)

window=""
for _ in $(seq 1 100); do
    window="$(xdotool search --onlyvisible --name 'Tolvex' 2>/dev/null | head -n1)" || true
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] || { echo "No window appeared; see the app log:" >&2; cat "$work/app.log" >&2; exit 1; }

step=0
shot() {
    sleep "${2:-1}"
    step=$((step + 1))
    import -window root "$(printf '%s/%02d-%s.png' "$out_dir" "$step" "$1")"
}
keys() { xdotool key --delay 60 "$@"; }
type_text() { xdotool type --delay 20 "$1"; }
resize() { xdotool windowsize "$window" "$1" "$2"; xdotool windowmove "$window" 0 0; }

resize 1366 740
shot login 2

# Login page: the first field has the focus; Register Now is the last stop of the Tab chain.
keys shift+Tab
shot register-link-focused
keys Return
shot register-page

email="tour$(date +%s)@example.com"
type_text "Asha Verma"; keys Tab
type_text "$email"; keys Tab
type_text "9876543210"; keys Tab
keys Tab Tab                     # date of birth and its calendar button: left empty
type_text "Verma Rentals"; keys Tab
type_text "secret12"; keys Tab
keys Tab                         # the eye button
type_text "secret12"
shot register-filled
keys Return
shot after-register 3

# Every entry of the docked sidebar of a 1366 px window, top to bottom.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; }
for entry in properties:224 units:254 services:284 tenants:335 agreements:365 billing:395 \
    reports:446 settings:497; do
    click 80 "${entry#*:}"
    shot "${entry%%:*}" 3
done
click 1291 27                    # the header's theme button
shot settings-dark 2
resize 560 740
shot narrow-dark 2
resize 1366 740
shot wide-dark 2
click 1291 27
shot wide-light 2

echo "Screenshots in $out_dir"
