#!/usr/bin/env bash
# The conventions of every program: --help and --version print and end with
# status 0 without touching a port or a file, a wrong option ends with
# status 2 and one line on standard error, and rdsctl and psctl end with
# status 1, saying why, when the coder's port never opened.
#
# The port: RDS_COM1 names a FIFO with a writer waiting to open it, which
# only gets through once somebody opens the FIFO for reading; a program
# that opened the port would let it through. The files: each program runs in
# an empty directory, which must stay empty (psctl's schedule and its lock).
source "$(dirname "$0")/e2e.sh"
BUILD=$1

WRITER=""
trap 'if [ -n "$WRITER" ]; then kill "$WRITER" 2>/dev/null; wait "$WRITER" 2>/dev/null; fi; e2e_cleanup' EXIT

PORT="$E2E_DIR/port"
mkfifo "$PORT"
(exec 3>"$PORT"; echo opened > "$E2E_DIR/opened") &
WRITER=$!
SITE="$E2E_DIR/site"
mkdir "$SITE"
export RDS_COM1="$PORT"

for prog in rdsctl psctl q47sim rdsrx; do
    for opt in --help --version; do
        out=$(cd "$SITE" && "$BUILD/$prog" "$opt" 2>"$E2E_DIR/err" </dev/null)
        status=$?
        [ "$status" = 0 ] || e2e_fail "$prog $opt ended with status $status"
        [ -s "$E2E_DIR/err" ] && e2e_fail "$prog $opt said on standard error: $(cat "$E2E_DIR/err")"
        case $opt in
            --help) [[ $out == "Usage: $prog "* ]] || e2e_fail "$prog --help printed: ${out:0:200}" ;;
            --version) [[ $out =~ ^$prog\ \(rdscoder\)\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || e2e_fail "$prog --version printed: $out" ;;
        esac
    done
    err=$(cd "$SITE" && "$BUILD/$prog" --no-such-option 2>&1 >/dev/null </dev/null)
    status=$?
    [ "$status" = 2 ] || e2e_fail "$prog --no-such-option ended with status $status"
    [ "$err" = "$prog: unknown option \"--no-such-option\" (see --help)" ] || e2e_fail "$prog said: $err"
done
[ -z "$(ls -A "$SITE")" ] || e2e_fail "a program left files: $(ls -A "$SITE")"
[ -e "$E2E_DIR/opened" ] && e2e_fail "a program opened the port"

# In a terminal too: usage on the screen, never the full-screen program.
E2E_CWD="$SITE" e2e_start "$BUILD/rdsctl" --help
e2e_wait_exit 0 >/dev/null
e2e_wait_for "--ta-timeout SECONDS"
e2e_expect "Exit status: 0 at the end asked for"
[ "$(e2e_pane '#{alternate_on}')" = "0" ] || e2e_fail "rdsctl --help took the screen"
[ -z "$(ls -A "$SITE")" ] || e2e_fail "rdsctl --help left files: $(ls -A "$SITE")"
[ -e "$E2E_DIR/opened" ] && e2e_fail "rdsctl --help opened the port"

# A port that never opens: status 1, and the reason at the end. (Headless,
# so that the terminal plays no part; SIGTERM ends it as Alt-X would.)
for prog in rdsctl psctl; do
    (cd "$SITE" && exec env RDS_COM1="$E2E_DIR/no-such-device" "$BUILD/$prog" --headless --no-socket \
        </dev/null 2>"$E2E_DIR/$prog.err") &
    pid=$!
    for ((i = 0; i < 250; i++)); do grep -q "port: COM1: open" "$E2E_DIR/$prog.err" && break; sleep 0.02; done
    kill -TERM "$pid"
    wait "$pid"
    status=$?
    [ "$status" = 1 ] || e2e_fail "$prog ended with status $status without its port; said: $(cat "$E2E_DIR/$prog.err")"
    tail -n 1 "$E2E_DIR/$prog.err" | grep -qxF "$prog: COM1: open $E2E_DIR/no-such-device: No such file or directory" ||
        e2e_fail "$prog did not end with the port's reason: $(cat "$E2E_DIR/$prog.err")"
    rm -f "$SITE"/abusedps.txt*
done
echo "PASS"
