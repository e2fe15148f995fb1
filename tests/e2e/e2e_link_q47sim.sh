#!/bin/bash
# rdsctl against q47sim over a pty: polls with link state 1 flow at start; a
# silent coder makes every cycle fail (link state 2 in the polls) and the
# link comes back when it answers again; q47sim ended and started anew on the
# same link path (the cable pulled and plugged back) brings the link back
# without restarting rdsctl; Alt-X then ends it with status 0, and a new run
# of rdsctl finds q47sim still serving.
#
# The link is watched from both ends: on the screen, the Communication
# status window's current status ("*** Communication OK ***" or the last
# error's text); on the coder's side, q47sim's --stats file with the polls
# per link state. q47sim runs as a background process of this script and is
# ended by its PID only.
# Usage: e2e_link_q47sim.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=10

source "$(dirname "$0")/q47sim.sh"
LINK=$SIM_LINK
trap 'sim_stop; e2e_cleanup' EXIT

# wait_status TEXT [SECONDS]: until the Communication status window's
# current status reads TEXT.
wait_status() {
    local text=$1 limit=${2:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        e2e_screen 2>/dev/null | grep -F "Current status" | grep -qF -- "$text" && return 0
        sleep 0.02
    done
    e2e_fail "the current status never read \"$text\" within ${limit}s"
}

still_running() {
    [ -s "$E2E_STATUS_FILE" ] && e2e_fail "rdsctl ended: $(cat "$E2E_STATUS_FILE")"
    return 0
}

# Start-up: the program polls at once and its cycles complete.
sim_start "$E2E_DIR/stats1"
e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
e2e_send M-r c   # the Communication status window, in front of the data windows
wait_status "*** Communication OK ***"
wait_stat polls-link-state-2 1
wait_stat polls-link-state-1 10
[ "$(stat bad-frames)" -eq 0 ] || e2e_fail "the coder saw $(stat bad-frames) damaged frames"

# The coder goes silent: every cycle ends in its time-out, the polls say 2.
kill -USR1 "$SIM_PID"
wait_stat silent 1
lost=$(stat polls-link-state-2)
wait_stat polls-link-state-2 $((lost + 3))
good=$(stat polls-link-state-1)
wait_stat polls-link-state-2 $((lost + 5))
[ "$(stat polls-link-state-1)" -le $((good + 1)) ] || e2e_fail "cycles completed while the coder was silent"
wait_status "No response"
e2e_screen | grep -F "Last error" | grep -qF "No response" || e2e_fail "the last error is not \"No response\""
e2e_screen | grep -F "req:" | grep -qF " errors:" || e2e_fail "the counters show no errors"

# It answers again: the link recovers by itself, and the last error stays.
kill -USR1 "$SIM_PID"
wait_stat silent 0
good=$(stat polls-link-state-1)
wait_stat polls-link-state-1 $((good + 10))
wait_status "*** Communication OK ***"
e2e_screen | grep -F "Last error" | grep -qF "No response" || e2e_fail "the last error did not keep \"No response\""
still_running

# The cable pulled (q47sim ended, its link removed) and plugged back (a new
# q47sim, a new pty, the same link path).
sim_stop
[ -e "$LINK" ] && e2e_fail "q47sim left its link behind"
wait_status "No response"
still_running
sim_start "$E2E_DIR/stats2"
wait_stat polls-link-state-1 10 15
wait_status "*** Communication OK ***"
still_running

e2e_send M-x
e2e_wait_exit 0

# The program ended (it closed the pty) and starts again: q47sim has kept
# serving, and the new run's cycles complete at once.
kill -0 "$SIM_PID" 2>/dev/null || e2e_fail "q47sim ended with the program"
good=$(stat polls-link-state-1)
e2e_restart /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
wait_stat polls-link-state-1 $((good + 10))
e2e_send M-x
e2e_wait_exit 0
echo "PASS"
