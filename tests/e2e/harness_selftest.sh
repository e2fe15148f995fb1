#!/bin/bash
# The harness against termecho: keys, Alt letters, function keys with
# modifiers, typed text, an SGR mouse click, resizing down to 1x1, and the
# terminal given back (mouse modes off) at the end, on SIGTERM and on a crash.
# Usage: harness_selftest.sh BUILD_DIR
set -u
source "$(dirname "$0")/e2e.sh"
build=$1

e2e_start "$build/termecho"
e2e_wait_for "termecho ready"
e2e_expect "≡ ║ ╔═╗ ░▒▓ █ ☺ ⌂ é"
e2e_expect "size 80x25"
[ "$(e2e_pane '#{mouse_sgr_flag}#{mouse_button_flag}')" = "11" ] || e2e_fail "SGR mouse modes not on"

# key name (as tmux send-keys spells it) -> what termecho must report
cases=(
    "a|key 1E61 st 0000"
    "M-r|key 1300 st 0008"
    "M-i|key 1700 st 0008"
    "M-Space|key 0200 st 0008"
    "M-1|key 7800 st 0008"
    "F1|key 3B00 st 0000"
    "F10|key 4400 st 0000"
    "C-F5|key 6200 st 0004"
    "S-F5|key 5800 st 0003"
    "M-F5|key 6C00 st 0008"
    "BTab|key 0F00 st 0003"
    "Tab|key 0F09 st 0000"
    "Enter|key 1C0D st 0000"
    "BSpace|key 0E08 st 0000"
    "Escape|key 011B st 0000"
    "Up|key 4800 st 0000"
    "C-Left|key 7300 st 0004"
    "C-Right|key 7400 st 0004"
    "Home|key 4700 st 0000"
    "End|key 4F00 st 0000"
    "PPage|key 4900 st 0000"
    "NPage|key 5100 st 0000"
    "DC|key 5300 st 0000"
    "IC|key 5200 st 0000"
    "C-e|key 1205 st 0004"
    "C-c|key 2E03 st 0004"
)
for c in "${cases[@]}"; do
    key=${c%%|*}
    want=${c#*|}
    e2e_send "$key"
    e2e_wait_for "last: $want"
    # A distinct key in between, so the same report twice is still news.
    e2e_send z
    e2e_wait_for "last: key 2C7A"
done

e2e_send_text "é"
e2e_wait_for "last: key 0082 st 0000"

e2e_click 9 4
e2e_wait_for "down 9,4 b=1 f=0"
e2e_wait_for "last: up 9,4 b=0"
e2e_mouse_press 20 10 2
e2e_mouse_drag 22 11 2
e2e_mouse_release 22 11 2
e2e_wait_for "move 22,11 b=2"
e2e_wait_for "last: up 22,11 b=0"

e2e_tmux resize-window -t e2e -x 60 -y 20
e2e_wait_for "size 60x20"
e2e_tmux resize-window -t e2e -x 1 -y 1
sleep 0.2
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait_for "size 80x25"
e2e_expect "termecho ready"

e2e_send M-x
e2e_wait_exit 0 >/dev/null
[ "$(e2e_pane '#{mouse_sgr_flag}#{mouse_button_flag}#{alternate_on}')" = "000" ] || e2e_fail "terminal not given back"

# Killed or crashed, it still gives the terminal back (termios, mouse modes,
# main screen). Without TSignals nobody else handles SIGTERM here.
for sig in TERM SEGV; do
    e2e_restart "$build/termecho"
    e2e_wait_for "termecho ready"
    pid=$(pgrep -n -P "$(e2e_pane '#{pane_pid}')")
    [ -n "$pid" ] || e2e_fail "no termecho process"
    kill -"$sig" "$pid"
    status=$(e2e_wait_exit)
    [ "$sig" != TERM ] || [ "$status" = 143 ] || e2e_fail "SIGTERM: exit status $status"
    [ "$(e2e_pane '#{mouse_sgr_flag}#{mouse_button_flag}#{alternate_on}')" = "000" ] \
        || e2e_fail "SIG$sig: terminal not given back"
done
echo "harness self-test passed"
