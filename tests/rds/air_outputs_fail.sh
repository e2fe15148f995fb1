#!/bin/bash
# q47sim's outputs when they cannot be had or fail on the way, from outside:
#
#   - under a file-size limit (ulimit -f 200: 204800 bytes) q47sim --mpx is
#     not killed by SIGXFSZ: it says once that the output failed, counts what
#     it dropped in --stats, ends cleanly, and the WAV header tells the
#     bytes the file holds;
#   - a --groups output on /dev/full (no space left) the same;
#   - --stats through a symbolic link replaces the link, never the file it
#     points to; a --stats path that cannot be written is refused at start,
#     as the other outputs are;
#   - a --commands file that cannot be opened leaves no --link behind.
#
#   air_outputs_fail.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/../e2e/e2e.sh"
source "$HERE/../e2e/q47sim.sh"
trap 'sim_stop; e2e_cleanup' EXIT
cd "$E2E_DIR" || exit 1

# Under the limit: the signal, 456 kB a second, reaches it within half a second.
SIM_STATS="$E2E_DIR/stats"
(ulimit -f 200 && exec "$BUILD/q47sim" --link "$SIM_LINK" --stats "$SIM_STATS" --mpx out.wav \
    --groups /dev/full >sim.out 2>sim.err) &
SIM_PID=$!
wait_stat mpx-failed 1
wait_stat groups-failed 1
kill -TERM "$SIM_PID"
wait "$SIM_PID"
status=$?
SIM_PID=""
[ "$status" -eq 0 ] || e2e_fail "q47sim ended with status $status under the limit: $(cat sim.err)"
[ "$(grep -c -- '--mpx out.wav: write: File too large' sim.err)" -eq 1 ] ||
    e2e_fail "the failed --mpx not told once: $(cat sim.err)"
[ "$(grep -c -- '--groups /dev/full: write: No space left on device' sim.err)" -eq 1 ] ||
    e2e_fail "the failed --groups not told once: $(cat sim.err)"
[ "$(stat mpx-dropped)" -gt 0 ] && [ "$(stat groups-dropped)" -gt 0 ] || e2e_fail "nothing dropped: $(cat stats)"
size=$(wc -c < out.wav)
[ "$size" -eq 204800 ] || e2e_fail "out.wav holds $size bytes, the limit 204800"
riff=$(od -An -tu4 -j4 -N4 out.wav | tr -d ' ')
data=$(od -An -tu4 -j40 -N4 out.wav | tr -d ' ')
[ "$riff" -eq $((size - 8)) ] && [ "$data" -eq $((size - 44)) ] ||
    e2e_fail "the WAV header tells $riff and $data bytes, the file holds $size"

# --stats through a link: the link is replaced, its target left alone.
echo "not the stats" > target
ln -s target linked
"$BUILD/q47sim" --stats linked >/dev/null 2>sim.err &
SIM_PID=$!
for ((i = 0; i < 250; i++)); do [ -f linked ] && [ ! -L linked ] && break; sleep 0.02; done
sim_stop
[ "$(cat target)" = "not the stats" ] || e2e_fail "--stats wrote through the link: $(cat target)"
[ ! -L linked ] && grep -q '^polls ' linked || e2e_fail "--stats did not replace the link: $(ls -l linked)"
ls | grep -q '^linked\.' && e2e_fail "a temporary stats file was left: $(ls)"

# Refused at start, with no link left behind.
for args in "--stats $E2E_DIR/nodir/stats" "--stats $E2E_DIR" "--commands $E2E_DIR/nodir/commands"; do
    # shellcheck disable=SC2086
    "$BUILD/q47sim" --link "$SIM_LINK" $args >/dev/null 2>sim.err
    status=$?
    [ "$status" -eq 1 ] || e2e_fail "$args: status $status, expected 1"
    grep -q -- "^q47sim: ${args%% *}" sim.err || e2e_fail "$args: $(cat sim.err)"
    [ -e "$SIM_LINK" ] || [ -L "$SIM_LINK" ] && e2e_fail "$args: the link was left behind"
done
echo "outputs that fail: ok"
exit 0
