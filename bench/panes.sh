# Panes for the benchmarks that watch programs in a terminal: one private
# tmux server (tests/e2e/tmuxserver.sh), an 80x25 session a program. Source
# it, then:
#
#   panes_begin NAME      # $dir (a fresh work folder) and the server in it;
#                         # at exit the server, $dir and the PIDs in sims go
#   start PANE COMMAND... # a session PANE at 80x25 running COMMAND in $dir/PANE
#   tm ARGS...            # tmux on the private server

source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/tmuxserver.sh"

panes_begin() {
    dir=$(mktemp -d "${TMPDIR:-/tmp}/rds-$1.XXXXXX")
    sims=()
    trap panes_end EXIT
    tmux_server_begin "$dir"
}

tm() { tmux_server "$@"; }

panes_end() {
    # The simulators we started, however the run ends.
    [ ${#sims[@]} -gt 0 ] && kill "${sims[@]}" 2>/dev/null
    tmux_server_stop
    rm -rf "$dir"
}

start() {
    local name=$1 cmd
    shift
    printf -v cmd '%q ' "$@"
    mkdir -p "$dir/$name"
    tmux_server_session "$name" tmux-256color "cd $(printf '%q' "$dir/$name") && LC_ALL=C.UTF-8 TERM=tmux-256color $cmd" ||
        { echo "tmux could not start $name" >&2; exit 1; }
}
