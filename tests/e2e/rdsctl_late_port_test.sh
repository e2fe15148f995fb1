#!/usr/bin/env bash
# A port that cannot be had at start is taken as soon as it can: rdsctl
# started before the coder's pty exists says why on its status line and
# comes up once q47sim makes the link; a second rdsctl on the same line says
# that another program holds it and takes the line once the first one ends,
# which then says nothing on standard error (its port was fine).
#
# The port is tried every second (the unit tests hold that to the
# nanosecond on a test clock); here the times from the port becoming free
# to the link working are printed, not asserted.
# q47sim runs as a background process of this script and is ended by its PID.
# Usage: rdsctl_late_port_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=10

SIM_PID=""
LINK="$E2E_DIR/late"
trap '[ -n "$SIM_PID" ] && { kill -TERM "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; }; e2e_cleanup' EXIT

now_ms() {
    local t=$EPOCHREALTIME
    echo $((10#${t/./} / 1000))
}

# link_ok WINDOW: the Communication status window's current status reads OK.
link_ok() {
    e2e_window_screen "$1" 2>/dev/null | grep -F "Current status" | grep -qF "*** Communication OK ***"
}

wait_link_ok() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        link_ok "$1" && return 0
        sleep 0.02
    done
    echo "---- window $1 ----" >&2
    e2e_window_screen "$1" >&2
    e2e_fail "the link never came up in window $1"
}

# Start-up before the coder is there: the reason on the status line, and it
# stays while the port is tried again.
e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl"
first=$(e2e_tmux display-message -p -t e2e '#{window_id}')
e2e_wait_in "$first" "Alt-X Exit"
e2e_send M-r c   # the Communication status window, in front of the data windows
e2e_wait_in "$first" "COM1: open " ": No such file or directory" "No response"
sleep 1.2
e2e_wait_in "$first" "COM1: open " ": No such file or directory"

# The coder appears: the link comes up by itself.
"$BUILD/q47sim" --link "$LINK" >"$E2E_DIR/sim.out" 2>"$E2E_DIR/sim.err" &
SIM_PID=$!
for ((i = 0; i < 250; i++)); do
    [ -L "$LINK" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || e2e_fail "q47sim ended at start: $(cat "$E2E_DIR/sim.err")"
    sleep 0.02
done
[ -L "$LINK" ] || e2e_fail "q47sim made no link at $LINK"
appeared=$(now_ms)
wait_link_ok "$first"
echo "late port: link up $(($(now_ms) - appeared)) ms after the port appeared"
e2e_wait_in "$first" "RS232 Communication info"
e2e_window_screen "$first" | grep -qF "COM1:" && e2e_fail "the status line still tells of a problem"

# A second instance on the same line (with a command socket of its own, or
# the first one's would refuse it at once): told that the line is held.
e2e_tmux new-window -d -t e2e -n second \
    "cd $(printf '%q' "$E2E_DIR") && TERM=$E2E_TERM LC_ALL=$E2E_LOCALE RDS_COM1=$(printf '%q' "$LINK") $(printf '%q' "$BUILD/rdsctl") --socket second.sock; echo \"exit=\$?\" > $(printf '%q' "$E2E_DIR/status2")" \
    || e2e_fail "tmux could not open a second window"
e2e_wait_in second "Alt-X Exit"
e2e_tmux send-keys -t e2e:second M-r c
e2e_wait_in second "COM1: open " ": in use by another program" "No response"
link_ok "$first" || e2e_fail "the first instance lost the line to the second"

# The first one ends: the second takes the line.
e2e_send M-x
e2e_wait_exit 0 >/dev/null
ended=$(now_ms)
wait_link_ok second
echo "busy port: link up $(($(now_ms) - ended)) ms after the first instance ended"
e2e_wait_in second "RS232 Communication info"
e2e_window_screen second | grep -qF "COM1:" && e2e_fail "the second instance still tells of a problem"
# The first one's port was fine when it ended: nothing on standard error
# (looked for in the pane's history too: "Pane is dead" may scroll it up).
e2e_tmux capture-pane -p -S - -t "e2e:$first" | grep -qF "rdsctl:" && e2e_fail "the first instance complained at its end"

e2e_tmux send-keys -t e2e:second M-x
for ((i = 0; i < 250; i++)); do
    [ -s "$E2E_DIR/status2" ] && break
    sleep 0.02
done
[ "$(cat "$E2E_DIR/status2" 2>/dev/null)" = "exit=0" ] || e2e_fail "the second instance: $(cat "$E2E_DIR/status2" 2>/dev/null)"
echo "PASS"
