#!/usr/bin/env bash
# rdsctl on a terminal (tmux) against q47sim, changed through its default
# socket by rdsctl-cmd, which finds that socket by itself: the RDS Status
# window's controls and readouts follow the channel's PTY, music/speech and
# TA as they follow a coder changed by anyone, and the TA timeout's switch
# back is shown with its reason on the status line.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
E2E_TIMEOUT=10
source "$(dirname "$0")/q47sim.sh"
trap 'sim_stop; e2e_cleanup' EXIT

# rdsctl-cmd as a script runs it, with the test's XDG_RUNTIME_DIR (e2e.sh).
channel() {
    local out
    out=$("$BUILD/rdsctl-cmd" "$@" 2>&1) || e2e_fail "rdsctl-cmd $*: $out"
}

sim_start "$E2E_DIR/stats"
e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/rdsctl" --ta-timeout 2
e2e_wait_line 3 "Programme type Pop"
[ -S "$XDG_RUNTIME_DIR/rdsctl/COM1.sock" ] || e2e_fail "no socket at the default path"

channel 'PTY=Rock'
e2e_wait_line 3 "Programme type Rock"
e2e_screen | grep -qF "(•) Rock" || e2e_fail "the PTY buttons do not mark Rock"
channel 'MS=S'
e2e_wait_for "( ) Music  (•) Speech  Speech"

channel 'TP=1' 'TA=1'
e2e_wait_line 16 "Traffic Announcement On"
# The timeout takes it back, and says why.
e2e_wait_line 16 "Traffic Announcement Off"
e2e_wait_line 24 "TA switched off: on for 2 s"

e2e_send M-x
e2e_wait_exit 0 >/dev/null
[ -e "$XDG_RUNTIME_DIR/rdsctl/COM1.sock" ] && e2e_fail "the socket is left behind"
echo "PASS"
