#!/usr/bin/env bash
# The now-playing feed and the TA safety timeout of a headless rdsctl
# against q47sim:
#
# - the playout system's file (--rt-file) appearing after the start, written
#   in place, replaced by a rename, removed (nothing goes) and written
#   anew: each text is the coder's radiotext within 2 s of the change;
# - a text with a character code page 437 lacks is logged and not sent;
# - silent past --rt-timeout: the default goes out; the next change brings
#   the feed back;
# - TA switched on through the channel is switched off after --ta-timeout,
#   and the log says why.
#
# What the coder has is read back through the channel (RT?, TA?), which
# answers from the coder's own reports.
source "$(dirname "$0")/e2e.sh"
BUILD=$1
E2E_TIMEOUT=10
source "$(dirname "$0")/q47sim.sh"
source "$(dirname "$0")/headless.sh"
trap 'headless_kill; sim_stop; e2e_cleanup' EXIT

PLAYOUT="$E2E_DIR/playout"
mkdir "$PLAYOUT"
NOW="$PLAYOUT/nowplaying.txt"
TIMEOUT=4

sim_start "$E2E_DIR/stats"
RDS_COM1="$SIM_LINK" headless_start rdsctl --rt-file "$NOW" --rt-default "Radio E2E" --rt-timeout "$TIMEOUT" \
    --ta-timeout 2
wait_log "rdsctl: link up: the coder answers"
grep -qF "; radiotext from $NOW; TA off after 2 s" "$HEADLESS_LOG" || headless_fail "the start line lacks the feeds"

# follows TEXT HOW: the file's new text reaches the coder within 2 s.
follows() {
    wait_value RT "$1"
    echo "$2: the coder has it $WAITED_MS ms after the change"
    [ "$WAITED_MS" -le 2000 ] || headless_fail "$2: the radiotext came $WAITED_MS ms after the change"
}

printf 'Song A - Artist\n' > "$NOW"   # a file that appears after the start
follows "Song A - Artist" "appeared"
sleep 1.1                              # past the second in which changes are coalesced
printf '  Song B\nsecond line\n' > "$NOW.tmp" && mv "$NOW.tmp" "$NOW"
follows "Song B" "replaced by a rename"
sleep 1.1
printf 'Song C\n' > "$NOW"            # written in place
follows "Song C" "written in place"

# Gone: nothing goes; back: it follows again.
sent=$(grep -c "rt-file: RT=" "$HEADLESS_LOG")
rm "$NOW"
sleep 1.5
[ "$(rds_value RT)" = "Song C" ] || headless_fail "the radiotext changed when the file went: $(rds_value RT)"
[ "$(grep -c "rt-file: RT=" "$HEADLESS_LOG")" = "$sent" ] || headless_fail "a text went when the file went"
printf 'Song D\n' > "$NOW"
follows "Song D" "reappeared"

# Not in code page 437: logged, not sent.
sleep 1.1
printf 'Song \xe2\x82\xac\n' > "$NOW"
wait_log "rt-file: RT=Song € (the file changed) -> ERR RT: The euro sign (U+20AC) is not in code page 437"
[ "$(rds_value RT)" = "Song D" ] || headless_fail "a refused text changed the radiotext: $(rds_value RT)"

# Silent for the timeout: the default; a change brings the feed back.
sleep 1.1
changed=$(now_ms)
printf 'Song E\n' > "$NOW"
follows "Song E" "before the silence"
wait_value RT "Radio E2E" $((TIMEOUT + 10))
silent=$(($(now_ms) - changed))
echo "silent: the default went out $silent ms after the last change (--rt-timeout $TIMEOUT)"
[ "$silent" -ge $((TIMEOUT * 1000)) ] || headless_fail "the default came after $silent ms, before the timeout"
grep -qF "rt-file: RT=Radio E2E (the file did not change for the timeout) -> OK" "$HEADLESS_LOG" ||
    headless_fail "the default's answer is not in the log"
printf 'Song F\n' > "$NOW"
follows "Song F" "after the default"

# TA on through the channel: off again after --ta-timeout, and why.
cmd 'TP=1' 'TA=1'
[ "$CMD_STATUS" = 0 ] || headless_fail "TP=1 TA=1: $CMD_OUT"
on=$(now_ms)
wait_value TA 1 2
wait_value TA 0 10
echo "TA: switched off $(($(now_ms) - on)) ms after it went on (--ta-timeout 2)"
[ $(($(now_ms) - on)) -ge 2000 ] || headless_fail "TA went off before the timeout"
wait_log "rdsctl: TA switched off: on for 2 s, longer than the --ta-timeout"
[ "$(rds_value TP)" = 1 ] || headless_fail "TP changed with TA"

headless_stop 0
echo "PASS"
