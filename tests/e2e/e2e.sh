# End-to-end harness: run a program in a detached tmux server of its own at
# 80x25 and talk to it like a user. Source this file from a test script:
#
#   source "$(dirname "$0")/e2e.sh"
#   e2e_start "$BUILD/rdsctl"           # runs it; TERM=tmux-256color (E2E_TERM)
#   e2e_wait_for "RDS data"             # polls the screen, up to E2E_TIMEOUT s
#   e2e_send F10                        # tmux key names (M-x, C-F5, BTab, Enter)
#   e2e_expect "Alt-X Exit"             # the screen shows it now
#   e2e_send M-x; e2e_wait_exit 0       # ends with this status
#
# Every function that checks something ends the test (exit 1) with the screen
# dumped when the check fails. The tmux server (tmuxserver.sh, its socket in
# the scratch directory E2E_DIR) and the scratch directory go away when the
# script exits, however it exits (the library owns the EXIT trap: a script
# with cleanup of its own calls e2e_cleanup from its trap); only this script's
# own server is ever killed. Check results with the functions directly, not
# inside $(...): a failure there ends only the subshell.

E2E_TIMEOUT=${E2E_TIMEOUT:-5}
E2E_TERM=${E2E_TERM:-tmux-256color}   # TERM inside the pane
E2E_LOCALE=${E2E_LOCALE:-C.UTF-8}     # LC_ALL inside the pane, whatever ctest runs under

if ! command -v tmux >/dev/null 2>&1; then
    echo "SKIP: tmux is not installed" >&2
    exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/tmuxserver.sh"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/rds-e2e.XXXXXX")
E2E_STATUS_FILE="$E2E_DIR/status"
tmux_server_begin "$E2E_DIR"
# The programs' command channel: a socket of each test's own, so that tests
# running side by side (and an rdsctl the developer runs) never meet there.
export XDG_RUNTIME_DIR="$E2E_DIR/run"
mkdir -m 700 "$XDG_RUNTIME_DIR"

e2e_tmux() {
    tmux_server "$@"
}

e2e_cleanup() {
    tmux_server_stop
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*" >&2
    if e2e_tmux has-session -t e2e 2>/dev/null; then
        echo "---- screen ----" >&2
        e2e_tmux capture-pane -p -t e2e >&2
        echo "----------------" >&2
    fi
    exit 1
}

# e2e_start PROGRAM [ARGS...]: runs it in the pane, in the scratch directory
# (E2E_DIR) unless E2E_CWD names another; its exit status lands in a file.
e2e_start() {
    [ -x "$1" ] || e2e_fail "not an executable: $1"
    local prog=$1
    shift
    # The pane runs elsewhere (E2E_DIR): a relative path must not depend on that.
    case $prog in
        /*) ;;
        */*) prog="$PWD/$prog" ;;
    esac
    e2e_session e2e "${E2E_CWD:-$E2E_DIR}" "$E2E_STATUS_FILE" "$prog" "$@"
}

# e2e_session NAME DIR STATUS_FILE COMMAND [ARGS...]: a session NAME on this
# script's server that runs COMMAND in DIR with the pane's TERM and locale;
# its exit status lands in STATUS_FILE.
e2e_session() {
    local name=$1 cwd=$2 status=$3 cmd
    shift 3
    printf -v cmd '%q ' "$@"
    tmux_server_session "$name" "$E2E_TERM" \
        "cd $(printf '%q' "$cwd") && TERM=$(printf '%q' "$E2E_TERM") LC_ALL=$(printf '%q' "$E2E_LOCALE") $cmd; echo \"exit=\$?\" > $(printf '%q' "$status")" \
        || e2e_fail "tmux could not start: $*"
}

# e2e_restart PROGRAM [ARGS...]: a fresh server and a fresh run, for a second
# program run within one test.
e2e_restart() {
    tmux_server_stop || e2e_fail "the previous tmux server did not end"
    rm -f "$E2E_STATUS_FILE"
    e2e_start "$@"
}

e2e_screen() {
    e2e_tmux capture-pane -p -t e2e
}

# e2e_send KEY...: tmux key names or plain text, as tmux send-keys takes them.
e2e_send() {
    e2e_tmux send-keys -t e2e "$@" || e2e_fail "send-keys $*"
}

# e2e_send_text TEXT: typed literally, no key-name lookup (é, "M-x" as text).
e2e_send_text() {
    e2e_tmux send-keys -t e2e -l "$1" || e2e_fail "send-keys -l $1"
}

# e2e_send_bytes HEX...: raw bytes to the program, e.g. an SGR mouse report.
e2e_send_bytes() {
    e2e_tmux send-keys -t e2e -H "$@" || e2e_fail "send-keys -H $*"
}

# e2e_click X Y [BUTTON]: press and release at 0-based cell X,Y, as the
# terminal reports it in SGR mouse mode (button 0 left, 2 right).
e2e_click() {
    e2e_mouse_press "$1" "$2" "${3:-0}"
    e2e_mouse_release "$1" "$2" "${3:-0}"
}

e2e_sgr() {
    local s=$1 hex=() i
    for ((i = 0; i < ${#s}; i++)); do
        hex+=("$(printf '%02x' "'${s:i:1}")")
    done
    e2e_send_bytes 1b "${hex[@]}"
}
e2e_mouse_press() { e2e_sgr "[<${3:-0};$(($1 + 1));$(($2 + 1))M"; }
e2e_mouse_release() { e2e_sgr "[<${3:-0};$(($1 + 1));$(($2 + 1))m"; }
e2e_mouse_drag() { e2e_sgr "[<$((32 + ${3:-0}));$(($1 + 1));$(($2 + 1))M"; }

# e2e_wait_for TEXT [SECONDS]: until the screen shows TEXT (fixed string).
e2e_wait_for() {
    local text=$1 limit=${2:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        e2e_screen 2>/dev/null | grep -qF -- "$text" && return 0
        sleep 0.02
    done
    e2e_fail "screen never showed \"$text\" within ${limit}s"
}

# e2e_wait_gone TEXT [SECONDS]: until the screen no longer shows TEXT.
e2e_wait_gone() {
    local text=$1 limit=${2:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        e2e_screen 2>/dev/null | grep -qF -- "$text" || return 0
        sleep 0.02
    done
    e2e_fail "screen still shows \"$text\" after ${limit}s"
}

# e2e_expect TEXT / e2e_expect_not TEXT: the screen shows it now (no waiting).
e2e_expect() {
    e2e_screen | grep -qF -- "$1" || e2e_fail "screen does not show \"$1\""
}
e2e_expect_not() {
    if e2e_screen | grep -qF -- "$1"; then e2e_fail "screen shows \"$1\""; fi
}

# e2e_line N: row N (0-based) of the screen.
e2e_line() {
    e2e_screen | sed -n "$(($1 + 1))p"
}

# e2e_window_screen WINDOW: what another window of the session shows (a test
# that opens more than one terminal).
e2e_window_screen() {
    e2e_tmux capture-pane -p -t "e2e:$1"
}

# e2e_wait_in WINDOW TEXT...: until WINDOW shows every TEXT (fixed strings).
e2e_wait_in() {
    local window=$1 i text ok
    shift
    for ((i = 0; i < E2E_TIMEOUT * 50; i++)); do
        ok=1
        for text in "$@"; do
            e2e_window_screen "$window" 2>/dev/null | grep -qF -- "$text" || { ok=0; break; }
        done
        [ $ok = 1 ] && return 0
        sleep 0.02
    done
    echo "---- window $window ----" >&2
    e2e_window_screen "$window" >&2
    e2e_fail "window $window never showed: $*"
}

# e2e_pane FORMAT: a tmux format of the pane, e.g. '#{mouse_sgr_flag}'.
e2e_pane() {
    e2e_tmux display-message -p -t e2e "$1"
}

# e2e_wait_exit [STATUS] [SECONDS]: until the program has ended; checks its
# exit status when STATUS is given. Prints the status.
e2e_wait_exit() {
    local want=${1:-} limit=${2:-$E2E_TIMEOUT} i
    for ((i = 0; i < limit * 50; i++)); do
        if [ -s "$E2E_STATUS_FILE" ]; then
            local got
            got=$(sed -n 's/^exit=//p' "$E2E_STATUS_FILE")
            if [ -n "$want" ] && [ "$got" != "$want" ]; then
                e2e_fail "exit status $got, expected $want"
            fi
            echo "$got"
            return 0
        fi
        sleep 0.02
    done
    e2e_fail "program still running after ${limit}s"
}
