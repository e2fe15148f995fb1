#!/usr/bin/env bash
# rdsctl's data windows driven by the keyboard alone, against q47sim over a
# pty: the windows fill with the coder's values at start; a change in each
# window (TA, music/speech, a radiotext typed on a UTF-8 terminal, a PS name,
# the amplitude) goes out once as its frame, and the coder's next report
# shows it in the window's read-out. q47sim's command counter proves "once".
# Usage: rdsctl_windows_keys_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"
E2E_TIMEOUT=10
trap 'sim_stop; e2e_cleanup' EXIT

sim_start "$E2E_DIR/stats"
e2e_start /usr/bin/env RDS_COM1="$SIM_LINK" "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
# The RDS status window in front, the others behind it, all filled.
e2e_wait_line 3 "Programme type Pop"
e2e_wait_line 3 "Current:Q47 SIM"
e2e_wait_line 16 "Traffic Announcement Off"
e2e_wait_line 14 "Speech  Music"
sleep 0.5
[ "$(stat commands)" -eq 0 ] || e2e_fail "the coder got $(stat commands) commands before any change"

# RDS status: hot keys of the TA box and of "Speech".
e2e_send M-t
e2e_wait_line 16 "Traffic Announcement On"
e2e_send M-s
e2e_wait_line 14 "Speech  Speech"
wait_stat commands 2

# Radio text: typed as UTF-8, sent as code page 437; the euro sign has no
# place in code page 437 and is refused, with a word on the status line,
# not sent as something else.
e2e_send M-r e
e2e_wait_for "TextA/TextB Flag"
e2e_send M-a C-y
e2e_send_text "Café au lait €"
e2e_wait_for "The euro sign (U+20AC) is not in code page 437"
e2e_send Enter
# The coder's report: é came back as the same code page 437 byte, and the
# text went as 32 characters (the read-out fills up with full blocks).
e2e_wait_line 9 "Café au lait"
blocks=$(e2e_line 9 | grep -o "█" | wc -l)
[ "$blocks" -eq 32 ] || e2e_fail "the read-out shows $blocks full blocks, expected 32: $(e2e_line 9)"
e2e_line 9 | grep -qF "€" && e2e_fail "the euro sign went out"
wait_stat commands 5

# PS names: Tab from "Send" to the first name, which the operator replaces.
e2e_send M-r p
e2e_wait_for "RDS Groups/ PS change"
e2e_send Tab
e2e_send_text "MYRADIO"
e2e_send M-s
e2e_wait_line 6 "MYRADIO"
wait_stat commands 7

# Hardware: the amplitude typed, Enter presses the default "Send".
e2e_send M-r h
e2e_wait_for "PC time => coder"
e2e_wait_line 20 "DSP OK  Ext.Sync OFF  No DSP Reboots"
e2e_send M-a
e2e_send_text "1234"
e2e_send Enter
e2e_wait_line 10 "Amplitude  1234   1234"
wait_stat commands 9

# Each change went out once: nothing more follows.
sleep 1
[ "$(stat commands)" -eq 9 ] || e2e_fail "the coder got $(stat commands) commands, expected 9"
e2e_send M-r c
e2e_wait_for "*** Communication OK ***"
e2e_expect_not "errors:"
e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo PASS
