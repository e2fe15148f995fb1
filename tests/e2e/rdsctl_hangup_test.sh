#!/usr/bin/env bash
# The terminal goes away under rdsctl (the window closed, the session hung
# up): the program ends by itself instead of running on without a screen.
source "$(dirname "$0")/e2e.sh"
BUILD=$1

export RDS_COM1="$E2E_DIR/no-such-device"
e2e_start "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
shell=$(e2e_pane '#{pane_pid}')
pid=$(pgrep -n -P "$shell")
[ -n "$pid" ] || e2e_fail "rdsctl is not running"

e2e_tmux kill-server
for ((i = 0; i < 250; i++)); do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.02
done
kill -9 "$pid" 2>/dev/null
echo "FAIL: rdsctl still ran 5 s after its terminal hung up" >&2
exit 1
