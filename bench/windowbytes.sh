#!/bin/bash
# Terminal bytes per poll cycle of rdsctl with all its windows open, in a
# real terminal (tmux, 80x25), against the built-in simulated coder: with a
# coder that reports its whole state every cycle and with the coder's own
# changes-only reports, each with the windows as they start and with the
# operator editing radiotext A. Usage: windowbytes.sh WINDOWBYTES [SECONDS]
# Prints one line per run; asserts nothing.
set -u
[ $# -ge 1 ] || { echo "usage: $0 WINDOWBYTES [SECONDS]" >&2; exit 2; }
source "$(dirname "$0")/../tests/e2e/e2e.sh"
prog=$(realpath "$1")
seconds=${2:-10}

for mode in full changes; do
    for view in start editing; do
        out="$E2E_DIR/$mode-$view"
        e2e_restart /usr/bin/env RDS_COM1=sim "$prog" "$mode" "$view" "$seconds" "$out"
        e2e_wait_exit 0 $((seconds + 10)) >/dev/null
        [ -s "$out" ] || e2e_fail "$mode $view: no figures"
        awk -v run="$mode reports, $view:" '
            { v[$1] = $2 }
            END {
                printf "%-25s %4d cycles in %.1f s, %6d bytes to the terminal: %6.1f bytes a cycle, cpu %.2f%% of a core\n",
                       run, v["cycles"], v["wall-ns"] / 1e9, v["bytes"], v["bytes"] / v["cycles"], 100 * v["cpu-ns"] / v["wall-ns"]
            }' "$out"
    done
done
