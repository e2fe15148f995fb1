#!/usr/bin/env bash
# The demo (scripts/run: rdsctl with the built-in simulated coder, RDS_COM1=
# sim): a second after the program first draws, all five windows show the
# coder's values; those behind the front window show them as soon as they
# come to the front.
# Usage: rdsctl_demo_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
source "$(dirname "$0")/q47sim.sh"

e2e_start /usr/bin/env RDS_COM1=sim "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
start=$(date +%s%N)
e2e_wait_line 3 "Programme type Pop" 1
e2e_wait_line 3 "Current:Q47 SIM" 1
e2e_wait_line 6 "Q47 SIM    [X]    Q47 SIM" 1
e2e_wait_line 14 "Speech  Music" 1
e2e_wait_line 16 "Traffic Announcement Off" 1
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -le 1000 ] || e2e_fail "the windows took ${elapsed} ms to fill"

# Those behind: already filled when they come to the front.
e2e_send M-r e
e2e_wait_line 8 "TextA  Q47 RDS coder - simulated" 1
e2e_wait_line 9 "       Q47 RDS coder - simulated" 1
e2e_wait_line 15 "(•) A  ( ) B  A" 1
e2e_send M-r h
e2e_wait_line 10 "Amplitude  2000   2000    Phase  0     0.0" 1
e2e_wait_line 20 "DSP OK  Ext.Sync OFF  No DSP Reboots" 1
e2e_wait_line 21 "TPU Diff:0  Unlock:0" 1
e2e_wait_line 22 "RTC time      100.01.01 00:00:0" 1
e2e_send M-r c
e2e_wait_line 3 "*** Communication OK ***" 1
e2e_send M-r p
e2e_wait_line 7 "RDS        [X]    RDS" 1
e2e_wait_line 16 "40      40" 1
e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo PASS
