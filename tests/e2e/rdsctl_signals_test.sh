#!/usr/bin/env bash
# Every way out hands back the terminal and the serial line: after SIGQUIT,
# SIGALRM, SIGUSR1 or SIGUSR2 rdsctl ends as on Alt-X, the terminal's modes
# (stty -a) and the serial line's are what they were before it started, and
# mouse tracking, the alternate screen and the hidden cursor are gone. A
# terminal without cursor addressing (TERM=dumb) is refused as an unknown one.
source "$(dirname "$0")/e2e.sh"
BUILD=$1

LINK="$E2E_DIR/coder"
"$BUILD/ptyprobe" "$LINK" "$E2E_DIR/line.log" &
PROBE=$!
trap 'kill $PROBE 2>/dev/null; wait $PROBE 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 100; i++)); do [ -L "$LINK" ] && break; sleep 0.02; done
[ -L "$LINK" ] || e2e_fail "ptyprobe made no link"
stty -a -F "$LINK" > "$E2E_DIR/line.before" || e2e_fail "stty on the line"

# A plain sh runs rdsctl between two readings of the terminal's modes: no
# interactive shell that might put the terminal right behind our back. It
# stays on afterwards, so that the pane's modes can still be read.
run_rdsctl() {
    rm -f "$E2E_DIR/before" "$E2E_DIR/after" "$E2E_DIR/rc" "$E2E_DIR/err"
    e2e_restart /bin/sh -c "stty -a > before; RDS_COM1=$LINK $BUILD/rdsctl 2> err; echo \$? > rc; stty -a > after.tmp; mv after.tmp after; exec sleep 60"
}

wait_ended() {
    for ((i = 0; i < 250; i++)); do [ -s "$E2E_DIR/after" ] && return 0; sleep 0.02; done
    e2e_fail "rdsctl still running after 5 s"
}

for sig in QUIT ALRM USR1 USR2; do
    run_rdsctl
    e2e_wait_for "Alt-X Exit"
    e2e_send M-r c              # the Communication status window, in front of the data windows
    e2e_wait_for "No response"  # the line is open and polled
    sh=$(pgrep -P "$(e2e_pane '#{pane_pid}')" -x sh)
    pid=$(pgrep -P "$sh" -x rdsctl)
    [ -n "$pid" ] || e2e_fail "rdsctl is not running"
    kill -"$sig" "$pid"
    wait_ended
    [ "$(cat "$E2E_DIR/rc")" = 0 ] || e2e_fail "SIG$sig: rdsctl ended with status $(cat "$E2E_DIR/rc")"
    diff "$E2E_DIR/before" "$E2E_DIR/after" >&2 || e2e_fail "SIG$sig: the terminal's modes differ"
    [ "$(e2e_pane '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}#{alternate_on}#{cursor_flag}')" = "00001" ] ||
        e2e_fail "SIG$sig: mouse, alternate screen or cursor not given back"
    stty -a -F "$LINK" > "$E2E_DIR/line.after" || e2e_fail "stty on the line"
    diff "$E2E_DIR/line.before" "$E2E_DIR/line.after" >&2 || e2e_fail "SIG$sig: the serial line's settings differ"
done

for term in dumb no-such-terminal; do
    E2E_TERM=$term run_rdsctl
    wait_ended
    [ "$(cat "$E2E_DIR/rc")" = 1 ] || e2e_fail "TERM=$term: status $(cat "$E2E_DIR/rc"), expected 1"
    [ "$(cat "$E2E_DIR/err")" = "cannot use the terminal (TERM=$term)" ] ||
        e2e_fail "TERM=$term: said \"$(cat "$E2E_DIR/err")\""
    diff "$E2E_DIR/before" "$E2E_DIR/after" >&2 || e2e_fail "TERM=$term: the terminal's modes differ"
done
