#!/bin/bash
# A coder restart under psctl, end to end over a real pty: q47sim (Q47VRT2)
# stopped and a new one started on the same link, as a coder that is
# switched off and on comes back with its defaults. The list that is due
# must reach the new coder by itself, within 10 s of its start, with nothing
# edited; meanwhile the indicator on the top line shows the star (a list on
# its way), and the circle again once the new coder has taken it.
#
# What each coder took is read from its --commands file; q47sim runs as a
# background process of this script and is ended by its PID only.
# Usage: psctl_coder_restart_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"
E2E_TIMEOUT=10

SITE="$E2E_DIR/site"
mkdir -p "$SITE"
trap 'sim_stop; e2e_cleanup' EXIT

# indicator: the one character at column 53 of the top line.
indicator() {
    local LC_ALL=C.UTF-8 row
    row=$(e2e_line 0)
    echo "${row:53:1}"
}
wait_indicator() {
    local want=$1 i
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        [ "$(indicator)" = "$want" ] && return 0
        sleep 0.02
    done
    e2e_fail "the indicator never showed $want, but \"$(indicator)\""
}
# wait_list FILE PAYLOAD: until the coder of FILE has taken PAYLOAD.
wait_list() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        grep -q -x -F "$2" "$1" 2>/dev/null && return 0
        sleep 0.02
    done
    e2e_fail "the coder never took \"$2\"; it took: $(tr '\n' '|' < "$1" 2>/dev/null)"
}

printf '0 0~ALL WEEK\r\n' > "$SITE/abusedps.txt"
want=$(list_payload "ALL WEEK")
sim_start "$E2E_DIR/stats1" --variant q47vrt2 --commands "$E2E_DIR/commands1"
E2E_CWD="$SITE" e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/psctl"
e2e_wait_for "Abused PS"
wait_list "$E2E_DIR/commands1" "$want"
wait_indicator "○"

# Switched off: the link goes silent, the list waits to go again.
sim_stop
wait_indicator "☼"
sleep 2
# Switched on again: a coder with its defaults.
started=$(date +%s%N)
sim_start "$E2E_DIR/stats2" --variant q47vrt2 --commands "$E2E_DIR/commands2"
wait_list "$E2E_DIR/commands2" "$want"
ms=$((($(date +%s%N) - started) / 1000000))
echo "the due list reached the new coder $ms ms after its start"
[ "$ms" -le 10000 ] || e2e_fail "the list took $ms ms to reach the new coder"
wait_indicator "○"
[ "$(grep -c '^00 07 ' "$E2E_DIR/commands2")" -eq 1 ] ||
    e2e_fail "the new coder took more than one list: $(tr '\n' '|' < "$E2E_DIR/commands2")"

e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo "PASS"
