# A private tmux server for one script (the end-to-end harness, the soaks,
# the benchmarks in a terminal). Source it, then:
#
#   tmux_server_begin DIR       # the server's socket goes in DIR/tmux (DIR is
#                               # the caller's, and goes with the caller)
#   tmux_server ARGS...         # tmux on the private server
#   tmux_server_session NAME TERM COMMAND
#                               # a detached 80x25 session NAME running the
#                               # shell command COMMAND; starts the server if
#                               # none runs; false, with tmux's words on
#                               # stderr, if it cannot
#   tmux_server_stop            # kills the server and waits until it is gone
#
# The socket lives in a directory of the script's own (TMUX_TMPDIR): no other
# server, live, dying or stale, is ever in reach. A server that was told to
# go still listens for a moment while it shuts down, and a client that meets
# it then fails with "server exited unexpectedly"; under load that moment
# grows. So tmux_server_stop returns only once the server has ended, and a
# session start that fails all the same is tried once more.

tmux_server_begin() {
    TMUX_SERVER_DIR="$1/tmux"
    mkdir -p "$TMUX_SERVER_DIR" && chmod 700 "$TMUX_SERVER_DIR"
    unset TMUX  # started from inside tmux: our server is separate all the same
}

tmux_server() {
    TMUX_TMPDIR="$TMUX_SERVER_DIR" tmux -u -L rds -f /dev/null "$@"
}

# tmux_server_gone PID: the process has ended (a zombie counts: nobody may
# reap the daemonised server for a while).
tmux_server_gone() {
    local state
    state=$(sed -n 's/^State:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [ -z "$state" ] || [ "${state:0:1}" = Z ]
}

tmux_server_stop() {
    local pid i
    pid=$(tmux_server display-message -p '#{pid}' 2>/dev/null) || return 0
    tmux_server kill-server >/dev/null 2>&1
    for ((i = 0; i < 500; i++)); do
        tmux_server_gone "$pid" && return 0
        sleep 0.01
    done
    echo "tmux server $pid still running 5 s after kill-server" >&2
    return 1
}

# tmux_server_answers NAME: until the server answers for session NAME, up
# to 5 s; false if it never does.
tmux_server_answers() {
    local i
    for ((i = 0; i < 100; i++)); do
        tmux_server has-session -t "=$1" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

tmux_server_session() {
    local name=$1 term=$2 command=$3 attempt err
    err=$(mktemp "$TMUX_SERVER_DIR/start.XXXXXX")
    for attempt in 1 2; do
        # Options first, then the session, in one server start: the pane's
        # TERM comes from default-terminal, and a short escape-time keeps Esc
        # and Alt keys from lagging half a second. A start that reports a
        # failure may still have made the session (the client lost the
        # server's answer): then it stands.
        if tmux_server start-server \; \
            set-option -g default-terminal "$term" \; \
            set-option -sg escape-time 10 \; \
            set-option -g remain-on-exit on \; \
            set-option -g status off \; \
            set-option -g default-shell /bin/bash \; \
            new-session -d -s "$name" -x 80 -y 25 "$command" 2>"$err"; then
            tmux_server_answers "$name" && break
        elif tmux_server has-session -t "=$name" 2>/dev/null; then
            break
        fi
        if [ "$attempt" = 2 ]; then
            cat "$err" >&2
            rm -f "$err"
            return 1
        fi
        sleep 0.5  # a server on its way out is gone by then
    done
    rm -f "$err"
    tmux_server resize-window -t "=$name" -x 80 -y 25 >/dev/null 2>&1
    return 0
}
