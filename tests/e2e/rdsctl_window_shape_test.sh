#!/usr/bin/env bash
# The Communication status window keeps its shape, (5,0)-(55,5) on the
# desktop, through terminal resizes (80x25 -> 40x15 -> 80x25, and a tiny
# one), Ctrl-F5 steps and drags by its title: a smaller terminal clips it, a
# larger one shows it whole again, five rows high.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
export LC_ALL=C.UTF-8  # ${line:x:1} counts characters

export RDS_COM1="$E2E_DIR/no-such-device"
e2e_start "$BUILD/rdsctl"
e2e_wait_for "Communication status"
e2e_send M-r c   # the Communication status window, in front of the data windows

# cell X Y: the character at column X of screen row Y.
cell() {
    local line
    line=$(e2e_line "$2")
    printf '%s' "${line:$1:1}"
}

# window_at X [WIDTH]: the window's frame starts at screen column X on row 1
# and ends on row 5 (the desktop starts at row 1), its side not going on
# below; WIDTH columns are shown.
window_at() {
    local x=$1 w=${2:-50} i
    for ((i = 0; i < 100; i++)); do
        [ "$(cell "$x" 1)" = "╔" ] && [ "$(cell "$x" 5)" = "╚" ] && [ "$(cell "$x" 6)" != "║" ] &&
            { [ "$w" -lt 50 ] || { [ "$(cell $((x + 49)) 1)" = "╗" ] && [ "$(cell $((x + 49)) 5)" = "╝" ]; }; } &&
            return 0
        sleep 0.02
    done
    e2e_fail "the window is not at column $x, rows 1-5, $w columns shown"
}

# resize W H: the terminal changes size and the status line follows.
resize() {
    e2e_tmux resize-window -t e2e -x "$1" -y "$2" || e2e_fail "resize-window $1x$2"
    for ((i = 0; i < 100; i++)); do
        [ "$(e2e_pane '#{pane_width}x#{pane_height}')" = "$1x$2" ] && e2e_line $(($2 - 1)) | grep -qF "Alt-X Exit" && return 0
        sleep 0.02
    done
    e2e_fail "the screen did not follow to $1x$2"
}

window_at 5
resize 40 15
window_at 5 35
e2e_line 2 | grep -qF "req:" || e2e_fail "the counters line is not shown"
resize 80 25
window_at 5
# Four columns: the window moves in as far as its title needs, to the
# desktop's last column, and back when there is room again.
e2e_tmux resize-window -t e2e -x 4 -y 8 || e2e_fail "resize-window 4x8"
for ((i = 0; i < 100; i++)); do
    [ "$(cell 3 1)" = "╔" ] && [ "$(cell 3 5)" = "╚" ] && break
    sleep 0.02
done
[ "$(cell 3 1)" = "╔" ] || e2e_fail "the window did not move to the last column of a 4-column desktop"
resize 80 25
window_at 5

# Ctrl-F5: one step right, Enter; then one step back.
e2e_send C-F5 Right Enter
window_at 6
e2e_send C-F5 Left Enter
window_at 5

# A one-cell drag by the title and back.
e2e_mouse_press 20 1
e2e_mouse_drag 21 1
e2e_mouse_release 21 1
window_at 6
e2e_mouse_press 21 1
e2e_mouse_drag 20 1
e2e_mouse_release 20 1
window_at 5

resize 40 15
resize 80 25
window_at 5

e2e_send M-x
e2e_wait_exit 1 >/dev/null  # the port never opened
