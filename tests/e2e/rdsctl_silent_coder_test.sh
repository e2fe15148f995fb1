#!/usr/bin/env bash
# rdsctl on a pty whose far end never answers: the first frame on the line is
# the link-state-2 poll, byte for byte; after each silent cycle it polls again
# with link state 2 and sends nothing else; Alt-X ends it within about three
# seconds although the coder is silent.
source "$(dirname "$0")/e2e.sh"
BUILD=$1

LINK="$E2E_DIR/coder"
LOG="$E2E_DIR/line.log"
"$BUILD/ptyprobe" "$LINK" "$LOG" &
PROBE=$!
trap 'kill $PROBE 2>/dev/null; wait $PROBE 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 100; i++)); do [ -L "$LINK" ] && break; sleep 0.02; done
[ -L "$LINK" ] || e2e_fail "ptyprobe made no link"

export RDS_COM1="$LINK"
e2e_start "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
e2e_send M-r c   # the Communication status window, in front of the data windows
e2e_wait_for "No response"

POLL="FF FB 00 04 04 04 04 04 04 00 00 00 02 06 42 76 11 2F "
for ((i = 0; i < 250; i++)); do
    [ "$(wc -c < "$LOG")" -ge $((3 * ${#POLL})) ] && break
    sleep 0.02
done
line=$(cat "$LOG")
[ "${line:0:${#POLL}}" = "$POLL" ] || e2e_fail "first frame was: ${line:0:${#POLL}}"
# Whole polls only, all alike: no command frame, no link state 1.
rest=$line
while [ -n "$rest" ]; do
    chunk=${rest:0:${#POLL}}
    if [ ${#chunk} -lt ${#POLL} ]; then
        [ "${POLL:0:${#chunk}}" = "$chunk" ] || e2e_fail "unexpected bytes on the line: $chunk"
        break
    fi
    [ "$chunk" = "$POLL" ] || e2e_fail "unexpected frame on the line: $chunk"
    rest=${rest:${#POLL}}
done

start=$(date +%s%N)
e2e_send M-x
e2e_wait_exit 0 4 >/dev/null
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -le 3500 ] || e2e_fail "Alt-X took ${elapsed} ms with a silent coder"
