#!/bin/bash
# psctl against q47sim (the Q47VRT2 variant) over a pty, in a fresh
# directory whose abusedps.txt holds slot 0 "0 0~AB": the list frame
# 00 07 00 03 41 42 00 goes out at start and no other while nothing changes;
# the top line shows the date and time; slot 0 edited in the editor (text
# HELLO, Sunday 08:00 to Sunday 08:00, all week) sends its new list; a
# second psctl in the same directory refuses to run; Alt-X writes the file
# back as 19 CR LF lines. A new run sends the saved list, and SIGTERM
# writes the file again.
#
# What the coder received is read from q47sim's --commands file (one line
# of hex bytes per acknowledged command frame). q47sim runs as a background
# process of this script and is ended by its PID only.
# Usage: psctl_schedule_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=10

SIM_PID=""
LINK="$E2E_DIR/q47"
COMMANDS="$E2E_DIR/commands"
SITE="$E2E_DIR/site"
mkdir -p "$SITE"

sim_stop() {
    if [ -n "$SIM_PID" ]; then
        kill -TERM "$SIM_PID" 2>/dev/null
        wait "$SIM_PID" 2>/dev/null
        SIM_PID=""
    fi
}
trap 'sim_stop; e2e_cleanup' EXIT

"$BUILD/q47sim" --variant q47vrt2 --link "$LINK" --commands "$COMMANDS" >"$E2E_DIR/sim.out" 2>"$E2E_DIR/sim.err" &
SIM_PID=$!
for ((i = 0; i < 250; i++)); do
    [ -L "$LINK" ] && [ -s "$E2E_DIR/sim.out" ] && break
    kill -0 "$SIM_PID" 2>/dev/null || e2e_fail "q47sim ended at start: $(cat "$E2E_DIR/sim.err")"
    sleep 0.02
done
[ -L "$LINK" ] || e2e_fail "q47sim made no link at $LINK"

# lists: the list frames (item 7) the coder has acknowledged, one a line.
lists() {
    grep '^00 07 ' "$COMMANDS" 2>/dev/null
}
# wait_list N PAYLOAD: until the Nth list the coder took is PAYLOAD.
wait_list() {
    local n=$1 payload=$2 i
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        [ "$(lists | sed -n "${n}p")" = "$payload" ] && return 0
        sleep 0.02
    done
    e2e_fail "list $n was not \"$payload\"; the coder took: $(tr '\n' '|' < "$COMMANDS" 2>/dev/null)"
}
# The file as psctl writes it: the given lines, then free slots, CR LF.
expected_file() {
    local i line
    for ((i = 0; i < 19; i++)); do
        line=${1:-0 0~}
        [ $# -gt 0 ] && shift
        printf '%s\r\n' "$line"
    done
}
check_file() {
    expected_file "$@" > "$E2E_DIR/expected"
    cmp -s "$E2E_DIR/expected" "$SITE/abusedps.txt" ||
        e2e_fail "abusedps.txt is not as expected: $(od -c "$SITE/abusedps.txt" | head -5)"
    local others
    others=$(ls -A "$SITE" | grep -v -x -e abusedps.txt -e abusedps.txt.lock)
    [ -z "$others" ] || e2e_fail "left behind in the directory: $others"
}
psctl_pid() {
    pgrep -n -P "$(e2e_pane '#{pane_pid}')"
}

printf '0 0~AB\r\n' > "$SITE/abusedps.txt"
started=$(date +%s%N)
E2E_CWD="$SITE" e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/psctl"
e2e_wait_for "Abused PS"
wait_list 1 "00 07 00 03 41 42 00"
echo "first list taken $(( ($(date +%s%N) - started) / 1000000 )) ms after the start in tmux"
e2e_wait_for "Current:AB"

# The clock: "Mon Jan 03 09:05:07 1994" in columns 55..78, and it moves.
clock() {
    local LC_ALL=C.UTF-8 row
    row=$(e2e_line 0)
    echo "${row:55:24}"
}
clock | grep -qE '^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}$' ||
    e2e_fail "the top line shows no clock: \"$(clock)\""
first=$(clock)
for ((i = 0; i < 100; i++)); do
    [ "$(clock)" != "$first" ] && break
    sleep 0.02
done
[ "$(clock)" != "$first" ] || e2e_fail "the clock stood still at $first"

# Nothing changes: nothing more goes out.
sleep 3
[ "$(wc -l < "$COMMANDS")" -eq 1 ] || e2e_fail "commands while nothing changed: $(tr '\n' '|' < "$COMMANDS")"

# A second psctl in the same directory ends at once and says why.
(cd "$SITE" && RDS_COM1="$E2E_DIR/no-such-device" "$BUILD/psctl" </dev/null >"$E2E_DIR/second.out" 2>&1)
status=$?
[ "$status" -eq 1 ] || e2e_fail "a second psctl ended with status $status"
grep -qF "abusedps.txt is in use by another psctl (process $(psctl_pid))" "$E2E_DIR/second.out" ||
    e2e_fail "the second psctl said: $(cat "$E2E_DIR/second.out")"

# Edit slot 0: a click on its line (screen row 4) opens the editor.
e2e_click 10 4
e2e_wait_for "Scrollable PS editing"
e2e_send_text "HELLO"
e2e_send Tab Tab Tab Tab   # Store, Insert, Cancel, then the start hour
e2e_send_text "8"
e2e_send Tab Tab Tab       # the start minute and weekdays, then the end hour
e2e_send_text "8"
e2e_send Enter             # Store
e2e_wait_gone "Scrollable PS editing"
e2e_wait_for "Sun 08:00 to Sun 08:00 │ HELLO"
wait_list 2 "00 07 00 06 48 45 4C 4C 4F 00"

e2e_send M-x
e2e_wait_exit 0 >/dev/null
check_file "28800 28800~HELLO"

# A new run starts with the saved schedule; SIGTERM writes it back.
E2E_CWD="$SITE" e2e_restart /usr/bin/env RDS_COM1="$LINK" "$BUILD/psctl"
e2e_wait_for "Sun 08:00 to Sun 08:00 │ HELLO"
wait_list 3 "00 07 00 06 48 45 4C 4C 4F 00"
printf 'something else\r\n' > "$SITE/abusedps.txt"
pid=$(psctl_pid)
[ -n "$pid" ] || e2e_fail "no psctl to signal"
kill -TERM "$pid"
e2e_wait_exit 0 >/dev/null
check_file "28800 28800~HELLO"
echo "PASS"
