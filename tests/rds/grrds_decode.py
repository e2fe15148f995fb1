#!/usr/bin/python3
# Decodes a WAV file of the coder's signal with GNU Radio's RDS receiver
# (gr-rds), a decoder nobody here wrote, in a headless flowgraph, and prints
# every message of its parser as "TYPE<TAB>TEXT", one a line.
#
#   grrds_decode.py FILE.wav
#
# The chain: the 57 kHz subcarrier mixed down and filtered to 19 kHz, the
# biphase matched filter, AGC, symbol sync, BPSK decisions, the
# differential decoder, then gr-rds's decoder and parser. Message types are
# gr-rds's: 0 PI, 1 PS, 2 PTY, 3 flags (TP TA MS ...), 4 radiotext,
# 5 clock time, 6 AF.
import sys
import wave

from gnuradio import analog, blocks, digital, filter, gr
from gnuradio.filter import firdes
import pmt
import rds


def rate_of(path):
    try:
        with wave.open(path) as w:
            return w.getframerate()
    except wave.Error:
        # Python's wave module does not know float WAV files; read the header.
        with open(path, 'rb') as f:
            header = f.read(28)
        return int.from_bytes(header[24:28], 'little')


class Receiver(gr.top_block):
    def __init__(self, path):
        gr.top_block.__init__(self, 'rds receiver')
        fs = rate_of(path)
        if fs % 19000 == 0:
            decim, resample = fs // 19000, None
        elif fs == 192000:
            decim, resample = 8, (19, 24)  # 24 kHz, then 19/24
        else:
            raise SystemExit('grrds_decode: unsupported rate %d' % fs)
        src = blocks.wavfile_source(path, False)
        mix = filter.freq_xlating_fir_filter_fcc(decim, firdes.low_pass(1, fs, 7.5e3, 5e3), 57e3, fs)
        chain = [src, mix]
        if resample:
            chain.append(filter.rational_resampler_ccc(interpolation=resample[0], decimation=resample[1],
                                                       taps=[], fractional_bw=0))
        rrc = firdes.root_raised_cosine(1, 19000, 2375, 1.0, 151)
        matched = [rrc[n] - rrc[n + 8] for n in range(len(rrc) - 8)]
        chain += [
            filter.fir_filter_ccc(1, matched),
            analog.agc_cc(2e-3, 0.585, 53),
            digital.symbol_sync_cc(digital.TED_ZERO_CROSSING, 16, 0.01, 1, 1, 0.1, 1,
                                   digital.constellation_bpsk().base(), digital.IR_MMSE_8TAP, 128, []),
            digital.constellation_receiver_cb(digital.constellation_bpsk().base(), 6.283 / 100, -0.002, 0.002),
            digital.diff_decoder_bb(2),
        ]
        self.decoder = rds.decoder(False, False)
        self.parser = rds.parser(False, False, 0)
        self.sink = blocks.message_debug()
        chain.append(self.decoder)
        for a, b in zip(chain, chain[1:]):
            self.connect(a, b)
        self.msg_connect(self.decoder, 'out', self.parser, 'in')
        self.msg_connect(self.parser, 'out', self.sink, 'store')


def main():
    if len(sys.argv) != 2:
        raise SystemExit('usage: grrds_decode.py FILE.wav')
    tb = Receiver(sys.argv[1])
    tb.run()
    for i in range(tb.sink.num_messages()):
        msg = tb.sink.get_message(i)
        if not pmt.is_tuple(msg):
            continue
        kind = pmt.to_long(pmt.tuple_ref(msg, 0))
        text = pmt.symbol_to_string(pmt.tuple_ref(msg, 1))
        print('%d\t%s' % (kind, text))


if __name__ == '__main__':
    main()
