#!/usr/bin/env bash
# rdsctl as a service: --headless against q47sim over a pty, commanded by
# rdsctl-cmd through its socket.
#
# - A set is answered OK only once the coder took its frame (q47sim's
#   --commands has it by then), and the groups on the air (q47sim --groups,
#   read back by rdsrx) carry the radiotext.
# - A value out of range is answered ERR with the range, and nothing is
#   sent; ?? answers every value the coder reported.
# - A second instance on the same socket is refused at start, before it
#   touches the port.
# - Every command and its answer, and the link coming up, are in the log;
#   SIGTERM ends the program with status 0, its socket gone.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
E2E_TIMEOUT=10
source "$(dirname "$0")/q47sim.sh"
source "$(dirname "$0")/headless.sh"
trap 'headless_kill; sim_stop; e2e_cleanup' EXIT

GROUPS_FILE="$E2E_DIR/groups.txt"
COMMANDS="$E2E_DIR/commands.txt"
sim_start "$E2E_DIR/stats" --groups "$GROUPS_FILE" --commands "$COMMANDS"
RDS_COM1="$SIM_LINK" headless_start rdsctl
wait_log "rdsctl: link up: the coder answers"
grep -qF "started; COM1: $SIM_LINK; socket $HEADLESS_SOCKET" "$HEADLESS_LOG" || headless_fail "no start line"
[ -S "$HEADLESS_SOCKET" ] || headless_fail "no socket at $HEADLESS_SOCKET"
[ "$(command stat -c %a "$HEADLESS_SOCKET")" = 600 ] || headless_fail "the socket is mode $(command stat -c %a "$HEADLESS_SOCKET")"

# A set: OK once the coder has taken the frame.
cmd 'RT=Now playing: Bach'
[ "$CMD_STATUS" = 0 ] || headless_fail "RT= ended with status $CMD_STATUS: $CMD_OUT"
[ "$CMD_OUT" = OK ] || headless_fail "RT= printed: $CMD_OUT"
# "Now playing: Bach" in hex, as the coder logs the text frame it took.
grep -q "4E 6F 77 20 70 6C 61 79 69 6E 67 3A 20 42 61 63 68" "$COMMANDS" ||
    headless_fail "OK came before the coder had the text: $(cat "$COMMANDS")"
grep -qF "unix#1: RT=Now playing: Bach -> OK" "$HEADLESS_LOG" || headless_fail "the command is not in the log"

# The text on the air, as a radio shows it.
for ((i = 0; i < 300; i++)); do
    "$BUILD/rdsrx" --log "$GROUPS_FILE" 2>/dev/null | grep -q "^RT *Now playing: Bach" && break
    sleep 0.05
done
"$BUILD/rdsrx" --log "$GROUPS_FILE" | grep -q "^RT *Now playing: Bach" ||
    headless_fail "the radiotext is not on the air: $("$BUILD/rdsrx" --log "$GROUPS_FILE" | grep '^RT')"

# Out of range: ERR with the range, and no frame goes out.
sent=$(wc -l < "$COMMANDS")
cmd 'AMP=40952'
[ "$CMD_STATUS" = 1 ] || headless_fail "AMP=40952 ended with status $CMD_STATUS"
expect_out "ERR Amplitude 40952: at most 4095"
cmd 'PI=C201' 'PI?'   # a set and a get behind it: the frame of AMP would be in by now
expect_out "PI=C201"
[ "$(wc -l < "$COMMANDS")" = $((sent + 1)) ] || headless_fail "frames went out for the refused AMP: $(tail -n +$((sent + 1)) "$COMMANDS")"
tail -n 1 "$COMMANDS" | grep -qx "00 03 C2 01" || headless_fail "the PI frame: $(tail -n 1 "$COMMANDS")"

# Every value the coder reported, and LINK, ending in OK.
cmd '??'
[ "$CMD_STATUS" = 0 ] || headless_fail "?? ended with status $CMD_STATUS"
for key in PI PS1 PSON PSGROUPS PSNOW RT RTB RTFLAG PTY TA TP MS DI AF LTD AMP PHASE STATUS TIME; do
    grep -q "^$key=" <<<"$CMD_OUT" || headless_fail "?? has no $key: $CMD_OUT"
done
expect_out "PI=C201"
expect_out "RT=Now playing: Bach"
expect_out "AMP=2000"
grep -q "^LINK=coder answering" <<<"$CMD_OUT" || headless_fail "?? has no LINK: $CMD_OUT"
[ "$(tail -n 1 <<<"$CMD_OUT")" = OK ] || headless_fail "?? does not end in OK"

# A second instance on the same socket: refused at once, the port untouched.
polls=$(stat polls-link-state-1)
RDS_COM1="$SIM_LINK" "$BUILD/rdsctl" --headless --socket "$HEADLESS_SOCKET" </dev/null >"$E2E_DIR/second.out" 2>&1
status=$?
[ "$status" = 1 ] || headless_fail "the second instance ended with status $status: $(cat "$E2E_DIR/second.out")"
grep -qF "is served already by another rdsctl or psctl (socket $HEADLESS_SOCKET)" "$E2E_DIR/second.out" ||
    headless_fail "the second instance said: $(cat "$E2E_DIR/second.out")"
wait_stat polls-link-state-1 $((polls + 5))
[ "$(stat bad-frames)" = 0 ] || headless_fail "the coder saw damaged frames: the second instance touched the line"
cmd 'PI?'
expect_out "PI=C201"

headless_stop 0
grep -qF "rdsctl: ended" "$HEADLESS_LOG" || headless_fail "no end in the log"
[ -e "$HEADLESS_SOCKET" ] && headless_fail "the socket is left behind"
# Every log line has its time.
grep -vqE '^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} rdsctl: ' "$HEADLESS_LOG" &&
    headless_fail "a log line without its time"
echo "PASS"
