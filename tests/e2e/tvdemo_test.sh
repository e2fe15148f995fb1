#!/bin/bash
# A Turbo Vision application on the terminal: status line, window, a modal
# dialog opened by F2 and closed by a mouse click on its button, and by Esc.
# Usage: tvdemo_test.sh BUILD_DIR
set -u
source "$(dirname "$0")/e2e.sh"
build=$1

e2e_start "$build/tvdemo"
e2e_wait_for "Alt-X Exit"
e2e_expect "Demo window"

e2e_send F2
e2e_wait_for "Hello from tvdemo"
e2e_expect "Demo dialog"
# The OK button: dialog at (20,6) on the desktop, which starts at row 1; the
# button is 15-25, 5-7 inside it: screen columns 35-44, row 12 (13: shadow).
e2e_click 38 12
e2e_wait_gone "Hello from tvdemo"
e2e_wait_for "ended 10"

e2e_send F2
e2e_wait_for "Hello from tvdemo"
e2e_send Escape
e2e_wait_gone "Hello from tvdemo"
e2e_wait_for "ended 11"

e2e_send M-x
e2e_wait_exit 0 >/dev/null
echo "tvdemo passed"
