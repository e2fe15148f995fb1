#!/usr/bin/env bash
# Somebody's terminal is never taken as the coder's line.
#
# rdsctl runs against q47sim; q47sim is killed (SIGKILL: its link is left
# behind, naming a pty that is gone) and the pty's path then names a shell's
# terminal in another window, as when a new terminal session is given the
# dead pty's number. rdsctl's next attempts are refused and it says why; the
# shell's terminal keeps its settings, shows nothing of ours, and its shell
# still gets what is typed. A second rdsctl started on that path is refused
# at once, and says it again on standard error when it ends. Last,
# RDS_COM1=/dev/tty: the program's own terminal is refused as well, and is
# never set to the line's speed.
# q47sim runs as a background process of this script and is ended by its PID.
# Usage: rdsctl_refused_terminal_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=10

SIM_PID=""
LINK="$E2E_DIR/q47"
trap '[ -n "$SIM_PID" ] && { kill -KILL "$SIM_PID" 2>/dev/null; wait "$SIM_PID" 2>/dev/null; }; e2e_cleanup' EXIT

# told WINDOW TEXT: what the program left on standard error after it ended
# (the pane's text and its history: "Pane is dead" may scroll it up).
told() {
    e2e_tmux capture-pane -p -S - -t "e2e:$1" | grep -qF -- "$2" || {
        e2e_tmux capture-pane -p -S - -t "e2e:$1" >&2
        e2e_fail "window $1 was not told: $2"
    }
}

# in_window NAME COMMAND: a new window of the session running COMMAND (a
# program and its arguments) in the scratch directory.
in_window() {
    local name=$1 cmd
    shift
    printf -v cmd '%q ' "$@"
    e2e_tmux new-window -d -t e2e -n "$name" \
        "cd $(printf '%q' "$E2E_DIR") && TERM=$E2E_TERM LC_ALL=$E2E_LOCALE $cmd; echo \"exit=\$?\" > $(printf '%q' "$E2E_DIR/$name.status")" \
        || e2e_fail "tmux could not open window $name"
}

wait_status_file() {
    local i
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        [ -s "$E2E_DIR/$1.status" ] && break
        sleep 0.02
    done
    [ "$(cat "$E2E_DIR/$1.status" 2>/dev/null)" = "exit=$2" ] || e2e_fail "window $1 ended with: $(cat "$E2E_DIR/$1.status" 2>/dev/null)"
}

# The link works.
"$BUILD/q47sim" --link "$LINK" >"$E2E_DIR/sim.out" 2>"$E2E_DIR/sim.err" &
SIM_PID=$!
for ((i = 0; i < 250; i++)); do
    [ -L "$LINK" ] && break
    sleep 0.02
done
[ -L "$LINK" ] || e2e_fail "q47sim made no link at $LINK"
e2e_start /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl"
main=$(e2e_tmux display-message -p -t e2e '#{window_id}')
e2e_wait_in "$main" "Alt-X Exit"
e2e_send M-r c   # the Communication status window, in front of the data windows
e2e_wait_in "$main" "*** Communication OK ***"

# A shell in a terminal window of its own.
e2e_tmux new-window -d -t e2e -n stranger "env PS1='stranger\$ ' bash --norc --noprofile -i" \
    || e2e_fail "tmux could not open the stranger's window"
e2e_wait_in stranger 'stranger$'
tty=$(e2e_tmux display-message -p -t e2e:stranger '#{pane_tty}')
settings=$(stty -g -F "$tty") || e2e_fail "stty -F $tty"
shown=$(e2e_window_screen stranger)

# q47sim killed: its link names a pty that is gone, and that name is the
# shell's terminal now. (The link is pointed at the shell's terminal at once,
# before the program's next attempt: tests running beside this one may be
# handed the freed pty number themselves.)
kill -KILL "$SIM_PID"
wait "$SIM_PID" 2>/dev/null
SIM_PID=""
ln -sfn "$tty" "$LINK"
e2e_wait_in "$main" "COM1: refused " ": the terminal of another session" "No response"
sleep 2.2  # two more attempts, each refused
e2e_wait_in "$main" "COM1: refused " ": the terminal of another session"
[ "$(stty -g -F "$tty")" = "$settings" ] || e2e_fail "the stranger's terminal settings changed: $(stty -a -F "$tty")"
[ "$(e2e_window_screen stranger)" = "$shown" ] || { e2e_window_screen stranger >&2; e2e_fail "something appeared on the stranger's terminal"; }
e2e_tmux send-keys -t e2e:stranger "echo typed-by-the-stranger" Enter
e2e_wait_in stranger "typed-by-the-stranger" 'stranger$ '
[ "$(e2e_window_screen stranger | grep -c typed-by-the-stranger)" -ge 2 ] || { e2e_window_screen stranger >&2; e2e_fail "the stranger's shell did not get its input"; }

# Started on a path that names somebody's terminal: refused at once.
in_window second /usr/bin/env RDS_COM1="$LINK" "$BUILD/rdsctl" --socket "$E2E_DIR/second.sock"
e2e_wait_in second "Alt-X Exit"
e2e_tmux send-keys -t e2e:second M-r c   # the Communication status window in front
e2e_wait_in second "COM1: refused " ": the terminal of another session" "No response"
e2e_tmux send-keys -t e2e:second M-x
wait_status_file second 1
told second "rdsctl: COM1: refused $LINK: the terminal of another session"
[ "$(stty -g -F "$tty")" = "$settings" ] || e2e_fail "the stranger's terminal settings changed: $(stty -a -F "$tty")"

e2e_send M-x
e2e_wait_exit 1 >/dev/null
told "$main" "rdsctl: COM1: refused $LINK: the terminal of another session"

# The program's own terminal.
e2e_restart /usr/bin/env RDS_COM1=/dev/tty "$BUILD/rdsctl"
e2e_wait_for "COM1: refused /dev/tty: this program's own terminal"
e2e_expect "RDS data"
own=$(e2e_pane '#{pane_tty}')
stty -a -F "$own" | grep -q "speed 9600 baud" && e2e_fail "the program's own terminal was set to 9600 baud"
stty -a -F "$own" | grep -qE -- "(^| )parmrk( |$)" && e2e_fail "the program's own terminal was set to mark errors"
e2e_send M-x
e2e_wait_exit 1 >/dev/null
told "$(e2e_tmux display-message -p -t e2e '#{window_id}')" "rdsctl: COM1: refused /dev/tty: this program's own terminal"
echo "PASS"
