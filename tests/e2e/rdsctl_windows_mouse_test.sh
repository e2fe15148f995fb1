#!/usr/bin/env bash
# rdsctl's data windows driven by the mouse alone, against q47sim over a pty:
# each window comes to the front from the "RDS data" menu; a programme type,
# the TA box, "Amp 512", the radiotext flag and a PS name's enable box each
# change the coder once, and its report comes back into the read-out; a click
# where a close icon would be closes nothing.
# Usage: rdsctl_windows_mouse_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"
E2E_TIMEOUT=10
trap 'sim_stop; e2e_cleanup' EXIT

# menu ROW: "RDS data", then the item on that screen row.
menu() {
    e2e_click 6 0
    e2e_wait_for "Communication "
    e2e_click 8 "$1"
}

sim_start "$E2E_DIR/stats"
e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
e2e_wait_line 3 "Programme type Pop"

# RDS status: a programme type and the TA box.
e2e_click 5 8    # "Sport"
e2e_wait_line 3 "Programme type Sport"
e2e_click 5 16   # "Traffic Announcement"
e2e_wait_line 16 "Traffic Announcement On"
wait_stat commands 2

# Hardware: "Amp 512" from the coder's 2000.
menu 6
e2e_wait_for "PC time => coder"
e2e_wait_line 10 "Amplitude  2000   2000"
e2e_click 41 15
e2e_wait_line 10 "2512"
wait_stat commands 3

# Radio text: flag B, then "Send".
menu 5
e2e_wait_for "TextA/TextB Flag"
e2e_click 28 15
e2e_click 50 15
e2e_wait_line 15 "(•) B  B"
wait_stat commands 6

# PS names: the second name's box cleared, then "Send": the coder's list
# has one name left.
menu 4
e2e_wait_for "RDS Groups/ PS change"
e2e_wait_line 7 "RDS"
e2e_click 62 7
e2e_click 52 3
wait_stat commands 8
for ((i = 0; i < 250; i++)); do
    e2e_line 7 | grep -qF "RDS" || break
    sleep 0.02
done
e2e_line 7 | grep -qF "RDS" && e2e_fail "the coder still reports the second name: $(e2e_line 7)"

# The status window again, and a click on its frame where a close icon
# would be: it stays.
menu 2
e2e_wait_line 2 "RDS Status"
e2e_click 3 2
sleep 0.3
e2e_expect "RDS Status"
e2e_expect "Programme type Sport"

# Each change went out once.
sleep 1
[ "$(stat commands)" -eq 8 ] || e2e_fail "the coder got $(stat commands) commands, expected 8"
menu 7
e2e_wait_for "*** Communication OK ***"
e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo PASS
