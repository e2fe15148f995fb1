#!/bin/bash
# rdsctl against a q47sim that spoils every answer (corrupt-byte,
# parity-error, framing-error, slow-byte): every cycle fails, although most
# of its items arrive intact and count; the current status must never read
# "*** Communication OK ***" meanwhile. After each faulty coder a healthy one
# takes its place on the same link path, and the status is OK again as soon
# as its first cycle has completed.
#
# The screen is sampled the whole time a faulty coder serves; q47sim's
# --stats file tells when the program talks to it and that no cycle
# completed (no poll with link state 1). q47sim runs as a background process
# of this script and is ended by its PID only.
# Usage: rdsctl_faulty_coder_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=10

source "$(dirname "$0")/q47sim.sh"
LINK=$SIM_LINK
OK="*** Communication OK ***"
trap 'sim_stop; e2e_cleanup' EXIT

current_status() {
    e2e_screen 2>/dev/null | grep -F "Current status"
}

# wait_status TEXT [SECONDS] / wait_status_not TEXT [SECONDS]
wait_status() {
    local text=$1 limit=${2:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        current_status | grep -qF -- "$text" && return 0
        sleep 0.02
    done
    e2e_fail "the current status never read \"$text\" within ${limit}s"
}
wait_status_not() {
    local text=$1 limit=${2:-$E2E_TIMEOUT} i s
    for ((i = 0; i < limit * 50; i++)); do
        s=$(current_status)
        [ -n "$s" ] && ! grep -qF -- "$text" <<<"$s" && return 0
        sleep 0.02
    done
    e2e_fail "the current status still read \"$text\" after ${limit}s"
}

# items_ok: the counters line's "items OK:" figure.
items_ok() {
    e2e_screen 2>/dev/null | sed -n 's/.*items OK:\([0-9]*\).*/\1/p' | head -n 1
}

# A healthy coder first: the program is up and its link works.
sim_start "$E2E_DIR/stats-healthy0"
e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
e2e_send M-r c   # the Communication status window, in front of the data windows
wait_status "$OK"

n=0
for fault in corrupt-byte parity-error framing-error slow-byte; do
    n=$((n + 1))
    # The healthy coder goes (the cable pulled): the status shows the error.
    sim_stop
    wait_status_not "$OK"

    # A coder that spoils every answer. Watch the screen from its start
    # until the program has polled it eight times and the window has
    # counted items that arrived intact (it still counts them).
    sim_start "$E2E_DIR/stats-$fault" --fault "$fault" --seed "$n"
    items_before=$(items_ok)
    for ((i = 0; ; i++)); do
        current_status | grep -qF -- "$OK" && e2e_fail "$fault: \"$OK\" while every cycle fails; stats: $(tr '\n' ' ' < "$SIM_STATS")"
        [ "$(stat polls)" -ge 8 ] && [ "$(items_ok)" -gt "$items_before" ] && break
        [ "$i" -lt 1500 ] || e2e_fail "$fault: $(stat polls) polls and items OK from $items_before to $(items_ok) in 30 s"
        sleep 0.02
    done
    [ "$(stat polls-link-state-1)" -eq 0 ] || e2e_fail "$fault: $(stat polls-link-state-1) cycles completed"
    current_status | grep -qF -- "$OK" && e2e_fail "$fault: \"$OK\" while every cycle fails"

    # A healthy coder again: OK once its first cycle has completed, that is
    # by the time the program polls it with link state 1.
    sim_stop
    sim_start "$E2E_DIR/stats-healthy$n"
    wait_stat polls-link-state-1 1
    wait_status "$OK"
done

e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo "PASS"
