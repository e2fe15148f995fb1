# Panes for the benchmarks that watch programs in a terminal: one private
# tmux server, an 80x25 session a program. Source it, then:
#
#   panes_begin NAME      # $dir (a fresh work folder) and the server's socket;
#                         # at exit the server, $dir and the PIDs in sims go
#   start PANE COMMAND... # a session PANE at 80x25 running COMMAND in $dir/PANE
#   tm ARGS...            # tmux on the private server

panes_begin() {
    dir=$(mktemp -d "${TMPDIR:-/tmp}/rds-$1.XXXXXX")
    sock="rds-$1-$$"
    sims=()
    trap panes_end EXIT
    unset TMUX
}

tm() { tmux -u -L "$sock" -f /dev/null "$@"; }

panes_end() {
    # The simulators we started, however the run ends.
    [ ${#sims[@]} -gt 0 ] && kill "${sims[@]}" 2>/dev/null
    tm kill-server >/dev/null 2>&1
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$sock"
    rm -rf "$dir"
}

start() {
    local name=$1 cmd
    shift
    printf -v cmd '%q ' "$@"
    mkdir -p "$dir/$name"
    if ! tm has-session 2>/dev/null; then
        tm start-server \; set-option -g default-terminal tmux-256color \; \
            set-option -sg escape-time 10 \; set-option -g status off \; \
            set-option -g default-shell /bin/bash \; set-option -g remain-on-exit on
    fi
    tm new-session -d -s "$name" -x 80 -y 25 "cd $dir/$name && LC_ALL=C.UTF-8 TERM=tmux-256color $cmd"
    tm resize-window -t "$name" -x 80 -y 25 >/dev/null 2>&1
}
