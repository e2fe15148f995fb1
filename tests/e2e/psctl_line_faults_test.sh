#!/bin/bash
# Faults on the line, end to end over a real pty: psctl against q47sim
# (Q47VRT2) while the coder is killed and started again, its device node
# removed and made anew, the coder stopped in the middle of a reply and let
# go on, and a coder that answers too slowly. Each time the Communication
# status window shows the error ("No response"; for the missing node the
# status line also says why the port is silent), the link comes back by
# itself, and the schedule's list that was edited while the line was down
# reaches the coder exactly once, no list lost and none sent twice.
#
# (Parity and framing errors cannot cross a pty; the scripted line carries
# them in coder_line_tests' SimLineFault cases.)
#
# What each coder took is read from its --commands file; q47sim runs as a
# background process of this script and is ended, stopped and killed by its
# PID only.
# Usage: psctl_line_faults_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=15

source "$(dirname "$0")/q47sim.sh"
LINK=$SIM_LINK
SITE="$E2E_DIR/site"
OK="*** Communication OK ***"
mkdir -p "$SITE"
n=0
trap 'sim_stop; e2e_cleanup' EXIT

# coder_start [Q47SIM OPTIONS...]: a fresh Q47VRT2 q47sim on $LINK with its
# own --commands and --stats files.
coder_start() {
    n=$((n + 1))
    sim_start "$E2E_DIR/stats$n" --variant q47vrt2 --commands "$E2E_DIR/commands$n" "$@"
}
# The windows overlap: one is brought to the front through the menu
# (RDS data, then PS Names or Communication).
front() {
    e2e_send M-r
    e2e_wait_for "Communication │"
    e2e_send "$1"
    sleep 0.2
}
wait_status() {
    local text=$1 i
    front c
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        e2e_screen 2>/dev/null | grep -F "Current status" | grep -qF -- "$text" && return 0
        sleep 0.02
    done
    e2e_fail "the current status never read \"$text\"; the coder: $(tr '\n' ' ' < "$SIM_STATS")"
}

# Every list any coder took, in order.
lists() {
    cat "$E2E_DIR"/commands* 2>/dev/null | grep '^00 07 '
}
# edit TEXT: slot 0 (screen row 4 while the schedule window is in front)
# gets TEXT; its new list is queued at the next second.
edit() {
    front p
    e2e_click 10 4
    e2e_wait_for "Scrollable PS editing"
    e2e_send_text "$1"
    e2e_send Enter
    e2e_wait_gone "Scrollable PS editing"
    e2e_wait_for "Sun 00:00 to Sun 00:00 │ $1"
    sleep 1.2  # the schedule looks at the clock once a second
}
# delivered_once TEXT: the link is back and TEXT's list reached the coder,
# once.
delivered_once() {
    local want i
    want=$(list_payload "$1")
    wait_status "$OK"
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        [ "$(lists | grep -c -x -F "$want")" -ge 1 ] && break
        sleep 0.02
    done
    sleep 1
    [ "$(lists | grep -c -x -F "$want")" -eq 1 ] ||
        e2e_fail "$1's list went out $(lists | grep -c -x -F "$want") times; the coders took: $(lists | tr '\n' '|')"
    [ "$(lists | tail -n 1)" = "$want" ] || e2e_fail "the last list is not $1's: $(lists | tr '\n' '|')"
}

printf '0 0~LF0\r\n' > "$SITE/abusedps.txt"
# slow-byte strikes every answer once switched on (SIGUSR2); off at first.
coder_start --fault slow-byte
kill -USR2 "$SIM_PID"
E2E_CWD="$SITE" e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/psctl"
e2e_wait_for "Abused PS"
wait_status "$OK"
delivered_once LF0
echo "LF0: delivered once"

# A coder that answers too slowly: every answer has a byte that comes after
# the PC has given up on it.
kill -USR2 "$SIM_PID"
wait_stat faults-on 1
wait_status "No response"
edit LF1
wait_status "No response"
kill -USR2 "$SIM_PID"
delivered_once LF1
echo "LF1: delivered once"

# The coder stopped in the middle of a reply: a full report (the poll after
# an error asks for one) takes about half a second on the line; stop it a
# little into that.
kill -USR1 "$SIM_PID"
wait_stat silent 1
wait_status "No response"
kill -USR1 "$SIM_PID"
wait_stat silent 0
polls=$(stat polls)
wait_stat polls $((polls + 1))
sleep 0.1
kill -STOP "$SIM_PID"
wait_status "No response"
edit LF2
wait_status "No response"
kill -CONT "$SIM_PID"
delivered_once LF2
echo "LF2: delivered once"

# The coder process killed: its pty gone, its link left pointing nowhere;
# a new one on the same link path. (The link is pointed at a name nobody
# has at once: left at the freed pty number, it could lead to the pty of a
# test running beside this one that is handed that number.)
kill -KILL "$SIM_PID"
wait "$SIM_PID" 2>/dev/null
SIM_PID=""
ln -sfn "$E2E_DIR/gone" "$LINK"
wait_status "No response"
edit LF3
coder_start
delivered_once LF3
echo "LF3: delivered once"

# The device node removed (q47sim ends and takes its link away) and made
# anew a while later: the status line says why the port is silent meanwhile.
sim_stop
[ -e "$LINK" ] && e2e_fail "the link is still there"
wait_status "No response"
e2e_wait_for "COM1: open $LINK: No such file or directory"
edit LF4
sleep 1.5
coder_start
delivered_once LF4
echo "LF4: delivered once"
e2e_wait_gone "COM1: open"

e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo "PASS"
