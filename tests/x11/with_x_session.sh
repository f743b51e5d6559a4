#!/usr/bin/env bash
# Runs a test program in a private X session: its own Xvfb display, the openbox window manager
# (so windows get a real frame), a private D-Bus session and, with --ibus or --fcitx, that input
# method with the Mozc engine, switched on. Nothing of the user's desktop is used or touched;
# every process started here is ended by its PID.
#   with_x_session.sh [--ibus|--fcitx] program [arguments...]
set -euo pipefail

im=
case "${1:-}" in
--ibus | --fcitx)
    im=${1#--}
    shift
    ;;
esac

# The exit status of a session whose input method ended on its own: the caller runs it again,
# once, since such an end says nothing about the program under test.
im_lost_status=75
if [ -n "$im" ] && [ -z "${MIVO_X_SESSION_RUN:-}" ]; then
    status=0
    MIVO_X_SESSION_RUN=1 "$0" "--$im" "$@" || status=$?
    if [ "$status" = "$im_lost_status" ]; then
        echo "running the session again with a fresh input method" >&2
        status=0
        MIVO_X_SESSION_RUN=2 "$0" "--$im" "$@" || status=$?
    fi
    exit "$status"
fi

# The Mozc conversion server refuses to run as root (as CI runs): the whole session, the test
# program included, then runs as the unprivileged user "nobody", since IBus only serves clients
# of its own user. nobody may not be able to read the checkout (a clone under a folder only its
# owner opens), nor root's temporary folder: it runs copies of this script, the program and the
# leak checker's suppressions from a folder of /tmp that it can read.
if [ -n "$im" ] && [ "$(id -u)" -eq 0 ]; then
    stage=$(mktemp -d -p /tmp mivo-x-session.XXXXXX)
    trap 'rm -rf "$stage"' EXIT
    chmod 755 "$stage"
    cp "$0" "$stage/with_x_session.sh"
    program="$stage/$(basename "$1")"
    cp "$1" "$program"
    shift
    if [[ "${LSAN_OPTIONS:-}" =~ (^|:)suppressions=([^:]*) ]]; then
        cp "${BASH_REMATCH[2]}" "$stage/lsan.supp"
        LSAN_OPTIONS=${LSAN_OPTIONS/suppressions=${BASH_REMATCH[2]}/suppressions=$stage/lsan.supp}
    fi
    status=0
    (cd "$stage" && TMPDIR=/tmp setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
        "$stage/with_x_session.sh" "--$im" "$program" "$@") || status=$?
    exit "$status"
fi

for tool in Xvfb openbox dbus-daemon; do
    command -v "$tool" >/dev/null || { echo "missing $tool (scripts/install-deps.sh)" >&2; exit 1; }
done

home=$(mktemp -d)
pids=()
# The input method starts the Mozc conversion server (IBus also its candidate window) detached
# from this script: they are known by the private home in their environment.
started_in_session() {
    local p
    for p in /proc/[0-9]*; do
        [ "${p#/proc/}" != $$ ] && [ "${p#/proc/}" != "$BASHPID" ] || continue
        tr '\0' '\n' 2>/dev/null <"$p/environ" | grep -qxF "HOME=$home" && echo "${p#/proc/}"
    done
    return 0
}
cleanup() {
    # The input method ends before the Mozc server, which it would start again.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    local p
    for p in $(started_in_session); do
        kill "$p" 2>/dev/null || true
    done
    rm -rf "$home"
}
trap cleanup EXIT

# Waits until a command succeeds, polling; a loaded machine may take many seconds to start a
# server, so the bound is generous and reaching it ends the session with the logs.
#   wait_until SECONDS WHAT LOG command...
wait_until() {
    local limit=$1 what=$2 log=$3
    shift 3
    local deadline=$((SECONDS + limit))
    until "$@"; do
        if ((SECONDS >= deadline)); then
            echo "$what did not start within ${limit}s" >&2
            [ -f "$log" ] && cat "$log" >&2
            return 1
        fi
        sleep 0.05
    done
}

# Settings, caches and the input method's dictionary state live in the private home. The
# user's printer choices stay outside, and no print server is reachable but one a test starts.
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache"
export XDG_RUNTIME_DIR="$home/run"
unset PRINTER LPDEST XDG_DATA_HOME XDG_STATE_HOME
export CUPS_SERVER="$home/no-print-server.sock" CUPS_SERVERROOT="$home/no-cups-settings"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Xvfb picks a free display and writes its number.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$home/display" \
    >"$home/xvfb.log" 2>&1 &
pids+=($!)
wait_until 60 Xvfb "$home/xvfb.log" test -s "$home/display"
export DISPLAY=":$(head -n1 "$home/display")"

dbus-daemon --session --nofork --nopidfile --address="unix:path=$XDG_RUNTIME_DIR/bus" \
    >"$home/dbus.log" 2>&1 &
pids+=($!)
export DBUS_SESSION_BUS_ADDRESS="unix:path=$XDG_RUNTIME_DIR/bus"
wait_until 60 dbus-daemon "$home/dbus.log" test -S "$XDG_RUNTIME_DIR/bus"

# openbox runs its start-up command once it has taken the screen and managed the windows
# already there, just before it starts handling events: from then on every new window is
# framed and activated. Waiting for that (not for the first sign of the window manager)
# keeps the first window of the test from racing its start on a loaded machine.
openbox --sm-disable --startup "touch $home/wm-ready" >"$home/openbox.log" 2>&1 &
pids+=($!)

if [ "$im" = ibus ]; then
    for tool in ibus-daemon ibus /usr/lib/ibus-mozc/ibus-engine-mozc; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
    done
    # Mozc starts in Hiragana, as a Japanese user has it.
    mkdir -p "$XDG_CONFIG_HOME/mozc"
    cat >"$XDG_CONFIG_HOME/mozc/ibus_config.textproto" <<'EOF'
engines {
  name : "mozc-jp"
  longname : "Mozc"
  layout : "default"
  layout_variant : ""
  layout_option : ""
  rank : 80
}
active_on_launch: True
EOF
    ibus-daemon --panel=disable --emoji-extension=disable --config=disable \
        >"$home/ibus.log" 2>&1 &
    pids+=($!)
    im_pid=$!
    # Setting the engine may report failure although it took: ask which one is set.
    mozc_set() {
        ibus engine mozc-jp >/dev/null 2>&1 || true
        [ "$(ibus engine 2>/dev/null)" = mozc-jp ]
    }
    wait_until 90 "IBus with the Mozc engine" "$home/ibus.log" mozc_set
    export QT_IM_MODULE=ibus
fi

if [ "$im" = fcitx ]; then
    for tool in fcitx5 fcitx5-remote; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
    done
    # Read once at its start: Mozc the one input method beside the keyboard, on in every window
    # from the start (in Hiragana, as Mozc starts), each window with a state of its own.
    mkdir -p "$XDG_CONFIG_HOME/fcitx5"
    cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
    cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'EOF'
[Hotkey/TriggerKeys]
0=Control+space

[Behavior]
ActiveByDefault=True
ShareInputState=No
EOF
    fcitx5 --replace \
        --disable=wayland,waylandim,notificationitem,kimpanel,clipboard,emoji,quickphrase,spell,unicode,fcitx4frontend \
        >"$home/fcitx5.log" 2>&1 &
    pids+=($!)
    im_pid=$!
    # It answers once it serves the session bus (0: no window has the focus yet).
    fcitx_answers() { fcitx5-remote >/dev/null 2>&1; }
    wait_until 90 Fcitx5 "$home/fcitx5.log" fcitx_answers
    export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
fi

wait_until 60 openbox "$home/openbox.log" test -e "$home/wm-ready"

export QT_QPA_PLATFORM=xcb
# Under the sanitizers: libxkbcommon-x11 (not our code) hands strndup a length beyond the
# keymap's name buffer when Qt connects to the X server; only the strict check objects.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
status=0
if [ -z "$im" ]; then
    "$@" || status=$?
else
    # Under a heavy load the input method can end on its own mid-test (Fcitx5 has been seen
    # killed with SIGKILL from inside its Mozc engine); every later key then reaches the
    # field directly and the test would only time out. Say so and let the caller run the
    # session once more instead.
    "$@" &
    test_pid=$!
    im_gone=
    while kill -0 "$test_pid" 2>/dev/null; do
        if ! kill -0 "$im_pid" 2>/dev/null; then
            im_gone=1
            kill "$test_pid" 2>/dev/null || true
            break
        fi
        sleep 0.2
    done
    wait "$test_pid" || status=$?
    if [ -n "$im_gone" ]; then
        wait "$im_pid" 2>/dev/null && im_status=0 || im_status=$?
        echo "the input method ($im, pid $im_pid) ended during the test with status" \
            "$im_status; the session is not to be trusted" >&2
        status=$im_lost_status
    fi
fi
# A failure under an input method may be the input method's: show what it logged.
if [ "$status" != 0 ]; then
    for log in "$home/ibus.log" "$home/fcitx5.log"; do
        [ -s "$log" ] && { echo "--- ${log##*/}"; cat "$log"; } >&2
    done
    echo "--- processes of the session" >&2
    for p in $(started_in_session); do
        ps -o pid=,stat=,args= -p "$p" >&2 || true
    done
fi
exit "$status"
