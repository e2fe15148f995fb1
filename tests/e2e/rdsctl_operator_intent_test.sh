#!/usr/bin/env bash
# Nothing reaches the air that the operator did not mean, against a q47sim
# that reports PTY, TA, music/speech and PI in every cycle: a walk through
# the programme types with the arrow keys sends only the type settled on,
# never Alarm; TA goes out once each way; an amplitude of 40952 and a local
# time difference of 99 are refused with a message and nothing goes out; a
# PI sent while the cable is pulled reaches the coder once it is back,
# however often Send is pressed meanwhile. q47sim's --commands file shows
# every frame the coder took.
# Usage: rdsctl_operator_intent_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"
E2E_TIMEOUT=10
trap 'sim_stop; e2e_cleanup' EXIT
COMMANDS="$E2E_DIR/commands"

sim_start "$E2E_DIR/stats" --report-always pty,ta,ms,pi --commands "$COMMANDS"
e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/rdsctl"
e2e_wait_line 3 "Programme type Pop"

sent() { grep -c -x -- "$1" "$COMMANDS" 2>/dev/null; }
frames() { wc -l < "$COMMANDS" 2>/dev/null || echo 0; }
# keys KEY N: N presses, 0.2 s apart.
keys() {
    local i
    for ((i = 0; i < $2; i++)); do
        e2e_send "$1"
        sleep 0.2
    done
}

# All 17 items and back to Pop: nothing at all goes out.
e2e_send M-p
e2e_wait_for "Arrows: sent after 1 s at rest"
keys Up 17
sleep 2
[ "$(frames)" -eq 0 ] || e2e_fail "the walk sent: $(cat "$COMMANDS")"
# On past Alarm to Rock: Rock alone, once.
keys Up 16
wait_stat commands 1
sleep 2
[ "$(sent "01 0B")" -eq 1 ] && [ "$(frames)" -eq 1 ] || e2e_fail "expected Rock alone: $(cat "$COMMANDS")"
e2e_wait_line 3 "Programme type Rock"
# Stopping on Alarm sends nothing until Space.
keys Down 5
e2e_wait_for "Alarm goes out only with Space or Enter"
sleep 2
[ "$(sent "01 1F")" -eq 0 ] || e2e_fail "Alarm went out by the arrows"
e2e_send Space
wait_stat commands 2
e2e_wait_line 3 "Programme type Alarm"

# TA against a coder that reports it every cycle.
e2e_send M-t
e2e_wait_line 16 "Traffic Announcement On"
wait_stat commands 3
e2e_send M-t
e2e_wait_line 16 "Traffic Announcement Off"
wait_stat commands 4
sleep 1
[ "$(sent "00 13")" -eq 1 ] && [ "$(sent "00 12")" -eq 1 ] || e2e_fail "TA frames: $(cat "$COMMANDS")"

# Values the coder cannot carry. "4095" is in the amplitude line, and the
# operator types a 2 after it.
before=$(frames)
e2e_send M-r h
e2e_wait_for "Phase Locking"
e2e_send M-a End C-y
e2e_send_text "4095"
e2e_send Enter
wait_stat commands $((before + 2))
before=$(frames)
e2e_send M-a End
e2e_send_text "2"
e2e_send Enter
e2e_wait_for "Amplitude 40952: at most 4095"
e2e_send M-r t
e2e_wait_for "Local time difference"
e2e_click 60 8
e2e_send C-y
e2e_send_text "99"
e2e_send M-s
e2e_wait_for "Local time difference 99: at most 28"
sleep 1
[ "$(frames)" -eq "$before" ] || e2e_fail "a refused value went out: $(tail -n +$((before + 1)) "$COMMANDS")"

# The cable pulled, PI 1234 sent; plugged back, Send every 50 ms.
e2e_click 60 8
e2e_send C-y
e2e_send_text "2"
kill -USR1 "$SIM_PID"
e2e_wait_for "No answer from the coder"
e2e_send M-i C-y
e2e_send_text "1234"
e2e_send M-s
sleep 0.5
kill -USR1 "$SIM_PID"
for ((i = 0; i < 30; i++)); do
    e2e_send M-s
    sleep 0.05
done
e2e_wait_gone "No answer from the coder"
e2e_wait_line 4 "PI code  1234   1234"
[ "$(sent "00 03 12 34")" -ge 1 ] || e2e_fail "PI 1234 never reached the coder: $(cat "$COMMANDS")"
[ "$(sent "00 03 D3 A1")" -eq 0 ] || e2e_fail "the coder's old PI went back to it"
e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo PASS
