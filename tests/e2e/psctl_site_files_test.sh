#!/bin/bash
# psctl and the files in its directory, end to end in a real terminal:
#
# - A file-size limit (ulimit -f 1) smaller than the schedule: Alt-X does not
#   kill psctl (SIGXFSZ), its save fails with "File too large" in the
#   "Schedule not saved" box, no temporary file is left, and after "Quit
#   anyway" psctl ends with status 1, says why on the terminal, and leaves
#   the terminal's modes as they were and the schedule file untouched.
# - Temporary files of saves that were killed (abusedps.txt.XXXXXX) are gone
#   once psctl has started; other files beside the schedule are not.
# - A port that cannot be had is named on the terminal at exit.
# - A FIFO as the schedule: psctl is up within 5 s and says why it started
#   empty; the FIFO is still there after it.
# - A symbolic link as the lock: psctl ends at once with status 1 and says
#   why; the link's target is untouched.
#
# psctl's line is a device that does not exist: no coder is needed here.
# Usage: psctl_site_files_test.sh BUILD_DIR
set -u
BUILD=$(cd "${1:?usage: $0 BUILD_DIR}" && pwd) || exit 1
source "$(dirname "$0")/e2e.sh"
E2E_TIMEOUT=10

SITE="$E2E_DIR/site"
NOPORT="$E2E_DIR/no-such-port"
mkdir -p "$SITE"

# 19 slots of 43 characters: 1121 bytes, beyond the limit's 1024.
for ((i = 0; i < 19; i++)); do
    printf '115200 122400~%s\r\n' "SLOT $(printf '%02d' $i) $(printf 'X%.0s' {1..35})"
done > "$SITE/abusedps.txt"
cp "$SITE/abusedps.txt" "$E2E_DIR/old"
[ "$(stat -c %s "$E2E_DIR/old")" -gt 1024 ] || e2e_fail "the schedule is too small for the test"
# What killed saves left, and files that are not psctl's.
for name in abusedps.txt.Ab12Cd abusedps.txt.zz99ZZ; do printf '0 0~HALF' > "$SITE/$name"; done
for name in abusedps.txt.bak abusedps.txt.old abusedps.txt.backup1 notes.Ab12Cd; do echo mine > "$SITE/$name"; done

cat > "$E2E_DIR/run.sh" <<EOF2
ulimit -f 1
stty -g > "$E2E_DIR/modes.before"
RDS_COM1="$NOPORT" "$BUILD/psctl" 2> >(tee "$E2E_DIR/stderr" >&2)
echo \$? > "$E2E_DIR/psctl.status"
sleep 0.2
stty -g > "$E2E_DIR/modes.after"
EOF2
E2E_CWD="$SITE" e2e_start /bin/bash "$E2E_DIR/run.sh"
e2e_wait_for "Abused PS"
left=$(cd "$SITE" && ls -A | sort | tr '\n' ' ')
[ "$left" = "abusedps.txt abusedps.txt.backup1 abusedps.txt.bak abusedps.txt.lock abusedps.txt.old notes.Ab12Cd " ] ||
    e2e_fail "after the start the directory holds: $left"

e2e_send M-x
e2e_wait_for "Schedule not saved"
e2e_expect "File too large"
ls "$SITE" | grep -qE '^abusedps\.txt\.[A-Za-z0-9]{6}$' && e2e_fail "a temporary file is left: $(ls "$SITE")"
e2e_send Enter  # Cancel: psctl runs on, and answers
e2e_wait_gone "Schedule not saved"
e2e_wait_for "Abused PS"
e2e_send M-x
e2e_wait_for "Schedule not saved"
e2e_send M-q    # Quit anyway
for ((i = 0; i < 250; i++)); do
    [ -s "$E2E_DIR/modes.after" ] && break
    sleep 0.02
done
[ -s "$E2E_DIR/modes.after" ] || e2e_fail "psctl did not end"
[ "$(cat "$E2E_DIR/psctl.status")" = 1 ] || e2e_fail "psctl ended with status $(cat "$E2E_DIR/psctl.status")"
cmp -s "$E2E_DIR/modes.before" "$E2E_DIR/modes.after" ||
    e2e_fail "the terminal's modes changed: $(cat "$E2E_DIR/modes.before") / $(cat "$E2E_DIR/modes.after")"
cmp -s "$E2E_DIR/old" "$SITE/abusedps.txt" || e2e_fail "the schedule file changed"
ls "$SITE" | grep -qE '^abusedps\.txt\.[A-Za-z0-9]{6}$' && e2e_fail "a temporary file is left: $(ls "$SITE")"
grep -qF "psctl: the schedule was not saved: writing abusedps.txt." "$E2E_DIR/stderr" &&
    grep -qF ": File too large" "$E2E_DIR/stderr" || e2e_fail "psctl said: $(cat "$E2E_DIR/stderr")"
grep -qxF "psctl: COM1: open $NOPORT: No such file or directory" "$E2E_DIR/stderr" ||
    e2e_fail "the port's problem was not said at exit: $(cat "$E2E_DIR/stderr")"
e2e_wait_for "psctl: COM1: open $NOPORT: No such file or directory"
echo "file-size limit: not killed, box shown, terminal as it was, no temporary file"

# A FIFO as the schedule.
FIFO_SITE="$E2E_DIR/fifo"
mkdir -p "$FIFO_SITE"
mkfifo "$FIFO_SITE/abusedps.txt"
started=$(date +%s%N)
E2E_CWD="$FIFO_SITE" e2e_restart /usr/bin/env RDS_COM1="$NOPORT" "$BUILD/psctl"
# (Its first word, on standard error, is on the terminal before the screen.)
e2e_wait_for "Schedule file" 5
e2e_expect "abusedps.txt is a FIFO, not a regular file."
e2e_expect "The schedule starts empty."
echo "a FIFO as the schedule: psctl up and saying why in $((($(date +%s%N) - started) / 1000000)) ms"
e2e_send Enter
e2e_wait_gone "Schedule file"
e2e_send M-x
e2e_wait_exit 1 >/dev/null  # the port never opened
[ -p "$FIFO_SITE/abusedps.txt" ] || e2e_fail "the FIFO is gone"

# A symbolic link as the lock.
LINK_SITE="$E2E_DIR/locklink"
mkdir -p "$LINK_SITE"
echo "someone's file" > "$E2E_DIR/target"
ln -s "$E2E_DIR/target" "$LINK_SITE/abusedps.txt.lock"
(cd "$LINK_SITE" && RDS_COM1="$NOPORT" "$BUILD/psctl" </dev/null >"$E2E_DIR/link.out" 2>&1)
status=$?
[ "$status" -eq 1 ] || e2e_fail "psctl with a linked lock ended with status $status"
grep -qxF "psctl: abusedps.txt.lock is a symbolic link, not a regular file" "$E2E_DIR/link.out" ||
    e2e_fail "psctl said: $(cat "$E2E_DIR/link.out")"
[ "$(cat "$E2E_DIR/target")" = "someone's file" ] || e2e_fail "the lock's target changed"
echo "PASS"
