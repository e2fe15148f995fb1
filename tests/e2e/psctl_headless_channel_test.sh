#!/usr/bin/env bash
# psctl as a service: --headless against q47sim (Q47VRT2) over a pty, in a
# site whose schedule has one text on the air all week. Through the
# channel, INSERT=text sends that text alone at once and holds the
# schedule (no list of its own goes meanwhile), RESUME sends the schedule's
# list again; texts the editor could not hold are refused with the reason
# and send nothing. SIGTERM saves the schedule as Alt-X would and ends with
# status 0.
#
# What the coder took is read from q47sim's --commands file (list frames,
# item 7); list_payload (q47sim.sh) writes the frame of one text.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
E2E_TIMEOUT=10
source "$(dirname "$0")/q47sim.sh"
source "$(dirname "$0")/headless.sh"
trap 'headless_kill; sim_stop; e2e_cleanup' EXIT

COMMANDS="$E2E_DIR/commands.txt"
SITE="$E2E_DIR/site"
mkdir "$SITE"
{
    printf '100 100~ALL WEEK\r\n'
    for ((i = 1; i < 19; i++)); do printf '0 0~\r\n'; done
} > "$SITE/abusedps.txt"
cp "$SITE/abusedps.txt" "$E2E_DIR/schedule.before"

lists() { grep '^00 07 ' "$COMMANDS" 2>/dev/null; }
# wait_last_list PAYLOAD: until the last list the coder took is PAYLOAD.
wait_last_list() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        [ "$(lists | tail -n 1)" = "$1" ] && return 0
        sleep 0.02
    done
    headless_fail "the last list was not \"$1\"; the coder took: $(lists | tr '\n' '|')"
}

sim_start "$E2E_DIR/stats" --variant q47vrt2 --commands "$COMMANDS"
RDS_COM1="$SIM_LINK" E2E_CWD="$SITE" headless_start psctl
wait_log "psctl: link up: the coder answers"
wait_last_list "$(list_payload "ALL WEEK")"

cmd 'INSERT=HELLO WORLD'
[ "$CMD_STATUS" = 0 ] || headless_fail "INSERT: status $CMD_STATUS: $CMD_OUT"
[ "$CMD_OUT" = OK ] || headless_fail "INSERT printed: $CMD_OUT"
[ "$(lists | tail -n 1)" = "$(list_payload "HELLO WORLD")" ] ||
    headless_fail "OK before the coder took the inserted text: $(lists | tr '\n' '|')"
# Held: the schedule's next ticks send nothing over it.
count=$(lists | wc -l)
sleep 2.2
[ "$(lists | wc -l)" = "$count" ] || headless_fail "lists went while the schedule was held: $(lists | tail -n +$((count + 1)))"

# What the editor could not hold: refused, nothing sent.
cmd 'INSERT=Price 5 €'
[ "$CMD_STATUS" = 1 ] || headless_fail "INSERT with € ended with status $CMD_STATUS"
expect_out "ERR The euro sign (U+20AC) is not in code page 437"
cmd "INSERT=$(printf 'X%.0s' {1..44})"
expect_out "ERR PS text of 44 characters: at most 43"
cmd 'INSERT?'
[ "$CMD_STATUS" = 1 ] || headless_fail "INSERT? ended with status $CMD_STATUS: $CMD_OUT"
[ "$(lists | wc -l)" = "$count" ] || headless_fail "a refused INSERT sent a list"

cmd 'RESUME'
[ "$CMD_STATUS" = 0 ] || headless_fail "RESUME: status $CMD_STATUS: $CMD_OUT"
[ "$(lists | tail -n 1)" = "$(list_payload "ALL WEEK")" ] ||
    headless_fail "OK before the coder took the schedule's list again: $(lists | tr '\n' '|')"
grep -qF "unix#1: INSERT=HELLO WORLD -> OK" "$HEADLESS_LOG" || headless_fail "INSERT is not in the log"

headless_stop 0
grep -qF "psctl: ended" "$HEADLESS_LOG" || headless_fail "no end in the log"
cmp -s "$SITE/abusedps.txt" "$E2E_DIR/schedule.before" || headless_fail "the schedule was not saved as it stood"
echo "PASS"
