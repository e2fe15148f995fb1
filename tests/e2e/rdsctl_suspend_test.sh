#!/usr/bin/env bash
# Job control: rdsctl started from an interactive shell gives the terminal
# back on Ctrl-Z and on kill -TSTP as it does at exit (no mouse tracking, the
# normal screen, the cursor shown, the shell's modes), and takes it again on
# fg, redrawn at the size the terminal has by then; after a SIGSTOP, which it
# cannot see coming, SIGCONT makes it take the terminal again.
source "$(dirname "$0")/e2e.sh"
BUILD=$1

e2e_start /usr/bin/env PS1='$ ' /bin/bash --norc --noprofile -i
e2e_wait_for '$'
e2e_send "stty -a > $E2E_DIR/before; RDS_COM1=$E2E_DIR/no-such-device $BUILD/rdsctl" Enter
e2e_wait_for "Alt-X Exit"
shell=$(pgrep -P "$(e2e_pane '#{pane_pid}')" -x bash)
pid=$(pgrep -P "$shell" -x rdsctl)
[ -n "$pid" ] || e2e_fail "rdsctl is not running"

# given_back: the shell has the terminal as rdsctl found it.
given_back() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] && break
        sleep 0.02
    done
    [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ] || e2e_fail "rdsctl did not stop"
    e2e_wait_for "Stopped"
    # Mouse tracking (any, button, SGR), the alternate screen, the cursor.
    for ((i = 0; i < 100; i++)); do
        [ "$(e2e_pane '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}#{alternate_on}#{cursor_flag}')" = "00001" ] &&
            break
        sleep 0.02
    done
    [ "$(e2e_pane '#{mouse_any_flag}#{mouse_button_flag}#{mouse_sgr_flag}')" = "000" ] ||
        e2e_fail "mouse tracking left on for the shell"
    [ "$(e2e_pane '#{alternate_on}')" = "0" ] || e2e_fail "alternate screen still on"
    [ "$(e2e_pane '#{cursor_flag}')" = "1" ] || e2e_fail "cursor left hidden"
    rm -f "$E2E_DIR/now"
    e2e_send "stty -a > $E2E_DIR/now" Enter
    for ((i = 0; i < 100; i++)); do [ -s "$E2E_DIR/now" ] && break; sleep 0.02; done
    # The size lines differ once the window has been resized; the modes may not.
    diff <(sed 1d "$E2E_DIR/before") <(sed 1d "$E2E_DIR/now") >&2 || e2e_fail "the terminal's modes differ"
}

# taken_again W H: rdsctl runs on, drawn whole at W x H, the mouse on again.
taken_again() {
    local i
    for ((i = 0; i < 100; i++)); do
        e2e_line $(($2 - 1)) | grep -qF "Alt-X Exit" && e2e_line 0 | grep -qF "RDS data" && break
        sleep 0.02
    done
    e2e_line $(($2 - 1)) | grep -qF "Alt-X Exit" || e2e_fail "the status line is not on row $(($2 - 1))"
    e2e_line 1 | grep -qF "Communication status" || e2e_fail "the desktop is not redrawn"
    [ "$(e2e_pane '#{mouse_button_flag}#{mouse_sgr_flag}#{alternate_on}')" = "111" ] ||
        e2e_fail "mouse or alternate screen not back"
}

[ "$(e2e_pane '#{mouse_button_flag}#{mouse_sgr_flag}')" = "11" ] || e2e_fail "no mouse tracking at start"
kill -TSTP "$pid"
given_back
# The terminal changes size while rdsctl is stopped.
e2e_tmux resize-window -t e2e -x 60 -y 20
e2e_send "fg" Enter
taken_again 60 20

# The suspend key works also after a resume: the modes that make it a
# signal come back with the terminal.
e2e_send C-z
given_back
e2e_send "fg" Enter
taken_again 60 20

# SIGSTOP cannot be caught: the shell writes over rdsctl's screen while it is
# stopped, and SIGCONT alone makes it take the terminal again, drawn anew.
kill -STOP "$pid"
e2e_wait_for "Stopped"
e2e_send "fg" Enter
taken_again 60 20
e2e_wait_gone "Stopped"

e2e_send M-x
for ((i = 0; i < 250; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
kill -0 "$pid" 2>/dev/null && e2e_fail "rdsctl did not end on Alt-X"
[ "$(e2e_pane '#{mouse_any_flag}#{mouse_button_flag}#{alternate_on}')" = "000" ] || e2e_fail "terminal not back at exit"
e2e_send "exit" Enter
e2e_wait_exit 1 >/dev/null  # rdsctl's: the port never opened
