#!/usr/bin/env bash
# rdsctl against a q47sim that gets every other acknowledgement wrong: a
# change still reaches the coder and its read-out, the failed frames going
# out again after the next poll until one is acknowledged, and then nothing
# more goes out; the Communication status window keeps "Illegal RC" as the
# last error.
# Usage: rdsctl_windows_refused_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"
E2E_TIMEOUT=10
trap 'sim_stop; e2e_cleanup' EXIT

sim_start "$E2E_DIR/stats" --fault wrong-ack:0.5 --seed 3
e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
e2e_wait_line 3 "Programme type Pop"

# Four changes, one after the other: PTY Sport, then Rock, TA on, speech.
e2e_click 5 8
e2e_wait_line 3 "Programme type Sport"
e2e_click 26 6
e2e_wait_line 3 "Programme type Rock"
e2e_send M-t
e2e_wait_line 16 "Traffic Announcement On"
e2e_send M-s
e2e_wait_line 14 "Speech  Speech"

# Once every frame has been acknowledged, the line carries polls alone.
sent=-1
for ((i = 0; i < 50; i++)); do
    now=$(stat commands)
    [ "$now" -eq "$sent" ] && break
    sent=$now
    sleep 0.5
done
[ "$now" -eq "$sent" ] || e2e_fail "commands kept going out: $now"
[ "$sent" -gt 4 ] || e2e_fail "no acknowledgement was refused ($sent commands for 4 changes): pick another seed"
e2e_send M-r c
e2e_wait_line 4 "Last error"
e2e_wait_line 4 "Illegal RC"
e2e_wait_for "*** Communication OK ***"
e2e_expect "(•) Rock"
e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo PASS
