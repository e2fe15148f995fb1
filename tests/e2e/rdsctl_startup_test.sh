#!/usr/bin/env bash
# rdsctl starts with its menu bar and status line, opens the menu with F10
# (which the status line does not draw), shows the About box with the hint of
# the highlighted item, and ends on Alt-X with status 0 and the terminal back.
source "$(dirname "$0")/e2e.sh"
BUILD=$1

# No coder: a device that does not exist leaves COM1's line silent.
export RDS_COM1="$E2E_DIR/no-such-device"
e2e_start "$BUILD/rdsctl"

e2e_wait_for "RDS data"
e2e_expect "Windows"
e2e_expect "≡"
e2e_expect "Alt-X Exit"
e2e_expect_not "F10"

e2e_send F10
e2e_send Enter
e2e_wait_for "About"
e2e_wait_for "Version & Copyright info"
e2e_send Down
e2e_wait_for "Exit to DOS"
e2e_send Up Enter

e2e_wait_for "Control program for RDS coder Q47"
e2e_expect "TEVAR"
e2e_expect "Orvanetics"
e2e_expect "Version  1.00"
e2e_send Enter
e2e_wait_gone "Control program for RDS coder Q47"

# Status 1: the coder's port never opened.
e2e_send M-x
e2e_wait_exit 1 >/dev/null
# The terminal is back: the alternate screen is gone, and so is the mouse.
[ "$(e2e_pane '#{alternate_on}')" = "0" ] || e2e_fail "alternate screen still on"
[ "$(e2e_pane '#{mouse_any_flag}#{mouse_button_flag}')" = "00" ] || e2e_fail "mouse reporting still on"
