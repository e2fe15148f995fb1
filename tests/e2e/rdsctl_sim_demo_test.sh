#!/usr/bin/env bash
# The README's demo: rdsctl with the built-in simulated coder on COM1. The
# coder is attached after the port was set up and must take the line's
# format from the UART then; the link works within two seconds of the start,
# without a single error.
source "$(dirname "$0")/e2e.sh"
BUILD=$1

export RDS_COM1=sim
start=$(date +%s%N)
e2e_start "$BUILD/rdsctl"
e2e_wait_for "Alt-X Exit"
e2e_send M-r c   # the Communication status window, in front of the data windows
e2e_wait_for "*** Communication OK ***" 3
elapsed=$((($(date +%s%N) - start) / 1000000))
[ "$elapsed" -le 2000 ] || e2e_fail "the link took ${elapsed} ms to work"
e2e_expect_not " errors:"
e2e_send M-x
e2e_wait_exit 0 >/dev/null
