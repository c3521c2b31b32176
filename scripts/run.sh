#!/usr/bin/env bash
# Sets up, builds and starts the application against the dev server on loopback, so that a new
# user can register and sign in. Extra arguments go to the application.
# DEVSERVER_PORT picks the server's port (default: any free port); DEVSERVER_SYNC_DELAY_MS slows
# every sync reply by that many milliseconds; DEVSERVER_ARGS adds arguments to the server, e.g.
# DEVSERVER_ARGS="--renter mira@example.com:monsoon-rain-7:41".
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
build_dir="${BUILD_DIR:-build}"
app="$build_dir/bin/tolvex-ivrel"
devserver="$build_dir/bin/tolvex-devserver"

# Accounts survive restarts in a file beside the build; passwords are stored only as hashes.
mkdir -p "$build_dir/devserver"
server_log="$build_dir/devserver/server.log"
read -r -a devserver_args <<<"${DEVSERVER_ARGS:-}"
"$devserver" --port "${DEVSERVER_PORT:-0}" --db "$build_dir/devserver/accounts.db" \
    --sync-delay-ms "${DEVSERVER_SYNC_DELAY_MS:-0}" "${devserver_args[@]}" >"$server_log" 2>&1 &
server_pid=$!
stop_server() {
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}
trap stop_server EXIT

base_url=""
for _ in $(seq 1 100); do
    base_url="$(grep -o 'listening on http://[^ ]*' "$server_log" | head -n1 | cut -d' ' -f3)" || true
    [ -n "$base_url" ] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        echo "The dev server did not start:" >&2
        cat "$server_log" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$base_url" ]; then
    echo "The dev server did not report its address; see $server_log" >&2
    exit 1
fi
echo "Dev server: $base_url (log: $server_log)"

# The application reads the environment file beside its binary.
printf 'API_BASE_URL=%s\n' "$base_url" >"$build_dir/bin/.env"

# Without a display (a bare server), run inside a virtual one.
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1440x900x24" "$app" "$@" || status=$?
else
    "$app" "$@" || status=$?
fi
exit "$status"
