# Sourced by the benchmark scripts: starts a private print server with one PDF queue named
# "slip" at the given resolution, exports CUPS_SERVER for it, and ends it on exit together with
# the scratch folder $work. Needs $bin (the dev build) and $work (a scratch folder).
# Usage: start_private_cupsd <dpi>
start_private_cupsd() {
    coproc SERVER { "$bin/tests/e2e/mivo_private_cupsd" slip "$1"; }
    server_pid=$SERVER_PID
    trap stop_private_cupsd EXIT
    read -r line <&"${SERVER[0]}"
    export "${line?}" # CUPS_SERVER=<socket>
    read -r _ <&"${SERVER[0]}"
}

stop_private_cupsd() {
    exec {SERVER[1]}>&- 2>/dev/null || true # closing its input ends the server
    wait "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
