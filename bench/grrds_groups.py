#!/usr/bin/python3
# The groups GNU Radio's RDS receiver (gr-rds) takes from a WAV file of the
# signal, for the sweep (rdssweep): the same headless flowgraph as the
# tests' (tests/rds/grrds_decode.py), its decoder's groups printed one a
# line as four hexadecimal words and the offsets it found ("ABCD").
#
#   grrds_groups.py FILE.wav
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'rds'))

from gnuradio import blocks  # noqa: E402
import pmt  # noqa: E402
import grrds_decode  # noqa: E402


def main():
    if len(sys.argv) != 2:
        raise SystemExit('usage: grrds_groups.py FILE.wav')
    tb = grrds_decode.Receiver(sys.argv[1])
    groups = blocks.message_debug()
    tb.msg_connect(tb.decoder, 'out', groups, 'store')
    tb.run()
    out = []
    for i in range(groups.num_messages()):
        msg = groups.get_message(i)
        if not pmt.is_pair(msg) or not pmt.is_blob(pmt.cdr(msg)):
            continue
        b = bytes(pmt.u8vector_elements(pmt.cdr(msg)))
        if len(b) < 12:
            continue
        words = ['%04X' % (b[2 * k] << 8 | b[2 * k + 1]) for k in range(4)]
        out.append('%s %s' % (' '.join(words), b[8:12].decode('latin-1')))
    sys.stdout.write('\n'.join(out) + ('\n' if out else ''))


if __name__ == '__main__':
    main()
