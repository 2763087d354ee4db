#!/usr/bin/env python3
"""Round trip of the demo's own ADPCM-A and ADPCM-B encoders (demo/gen/samples.py):
signals encoded, then decoded nibble by nibble, high nibble of each byte first, as
the sound chip plays them; the decoded signal must follow the source closely.

usage: demo_adpcm_test.py DEMO_GEN_DIR      prints "N passed, M failed"
"""
import math
import sys

sys.path.insert(0, sys.argv[1])
import samples  # noqa: E402

passed = failed = 0


def check(ok, what):
    global passed, failed
    passed += ok
    failed += not ok
    if not ok:
        print("FAIL: %s" % what)


def nibbles(data):
    for byte in data:
        yield byte >> 4
        yield byte & 15


def decode_a(data, count):
    acc, index, out = 0, 0, []
    for nibble in nibbles(data):
        acc, index = samples.adpcm_a_step(acc, index, nibble)
        out.append(acc)
    return out[:count]


def decode_b(data, count):
    acc, step, out = 0, 127, []
    for nibble in nibbles(data):
        acc, step = samples.adpcm_b_step(acc, step, nibble)
        out.append(acc)
    return out[:count]


def snr_db(source, decoded):
    signal = sum(x * x for x in source)
    noise = sum((x - y) ** 2 for x, y in zip(source, decoded)) or 1e-9
    return 10 * math.log10(signal / noise)


def main():
    rate = 18518
    sine = [int(1500 * math.sin(2 * math.pi * 440 * n / rate)) for n in range(4000)]
    square = [1200 if (n // 40) % 2 else -1200 for n in range(4000)]
    for name, source in (("sine", sine), ("square", square)):
        data = samples.encode_adpcm_a(list(source))
        check(len(data) % 256 == 0, "ADPCM-A %s: whole 256-byte blocks" % name)
        decoded = decode_a(data, len(source))
        check(all(-2048 <= v <= 2047 for v in decoded), "ADPCM-A %s: no 12-bit wrap" % name)
        snr = snr_db(source, decoded)
        print("ADPCM-A %s: %.1f dB" % (name, snr))
        check(snr > (18 if name == "sine" else 5), "ADPCM-A %s: %.1f dB" % (name, snr))

    sine_b = [int(20000 * math.sin(2 * math.pi * 523.25 * n / rate)) for n in range(3000)]
    square_b = [15000 if (n // 30) % 2 else -15000 for n in range(3000)]
    for name, source in (("sine", sine_b), ("square", square_b)):
        data = samples.encode_adpcm_b(list(source))
        check(len(data) % 256 == 0, "ADPCM-B %s: whole 256-byte blocks" % name)
        snr = snr_db(source, decode_b(data, len(source)))
        print("ADPCM-B %s: %.1f dB" % (name, snr))
        check(snr > (18 if name == "sine" else 5), "ADPCM-B %s: %.1f dB" % (name, snr))

    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
