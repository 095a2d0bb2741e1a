#!/usr/bin/env python3
# Writes the seed inputs of the fuzz targets, laid out field by field.
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def s(text):
    u = text.encode('utf-16-le')
    return b'\xff' + struct.pack('<H', 0xFFFE) + bytes([len(text)]) + u


def record(rtype, points, raw=0):
    b = struct.pack('<i', rtype) + s('A') + s('') + struct.pack('<i', 4)
    params = bytearray(1024)
    if rtype in (0, 4):
        params[0:4] = struct.pack('<f', 2.5)
        params[4:10] = 'ADP'.encode('utf-16-le')
        params[36:40] = 'uM'.encode('utf-16-le')
    b += bytes(params) + s('c') + s('d')
    b += struct.pack('<I5B', 2026, 12, 16, 8, 30, 5) + struct.pack('<I5B', 2026, 1, 2, 3, 4, 5)
    b += struct.pack('<iii', 3, 1234, rtype % 4)
    b += struct.pack('<6d', points, 0, points + 0.5, 0.5, 1, -1)
    b += struct.pack('<i3dii', points, 1.0, 3000.0, 1.5, 1, points // 2)
    for i in range(points):
        b += struct.pack('<3d', i, i + 0.5, -i)
    if rtype == 4:
        b += struct.pack('<i', raw) + b''.join(struct.pack('<H', (60000 + i) % 65536) for i in range(raw))
    return b


def document(records, current=0):
    return b'zorv' + struct.pack('<iii', 0, len(records), current) + b''.join(records)


def old_record(name, comment, c1, c2, block=b''):
    n = len(c1)
    length = 16 + len(block) + len(name) + len(comment) + 8 * n
    b = struct.pack('<H5BH', length, 5, 4, 3, 16, 12, 1999)
    b += bytes([len(block)]) + block + struct.pack('<H', len(name)) + name
    b += struct.pack('<H', len(comment)) + comment + b'\x00' + struct.pack('<HB', n, 2)
    b += b''.join(struct.pack('<f', v) for v in c1) + b''.join(struct.pack('<f', v) for v in c2)
    return b


def report(index, value, first, second=(), counts=None):
    n1, n2 = counts if counts else (len(first), len(second))
    body = bytes([0, index, value, n1, n2]) + b''.join(struct.pack('<H', v) for v in list(first) + list(second))
    return (body + bytes(65))[:65]


def status_row(model, serial, two_channel):
    # A live instrument's table: identity, counter coefficient, set-point and
    # measured temperature (reached), stirring, a button press, firmware, the
    # water calibration it holds, multiplier and contamination threshold.
    row = bytearray(256)
    row[0] = model
    row[3:5] = struct.pack('<H', serial)
    row[5:7] = struct.pack('<H', 500)
    row[7], row[8] = 37, 0x80 | (37 << 1)
    row[11], row[12] = 8, 1
    if two_channel:
        row[9], row[10] = 255, 24 << 1      # second channel: control off, below 25
        row[13], row[14] = 12, 0
    row[21] = 3
    row[22], row[23] = 2, 17
    row[24:26] = struct.pack('<H', 52000)
    row[26], row[27] = 25, 6
    row[28], row[29] = 3, 8
    return row


def status_cycle(model, serial, two_channel):
    # Every status index once, as 256 consecutive reports carry it.
    row = status_row(model, serial, two_channel)
    out = b''
    for i in range(256):
        level = 20000 + (i * 37) % 400
        if two_channel:
            out += report(i, row[i], [level] * 15, [level // 2] * 15)
        else:
            out += report(i, row[i], [level] * 30)
    return out


def report_batch(two_channel, channel, reports):
    return bytes([(1 if two_channel else 0) | (channel << 1)]) + reports


long_curves = document([record(0, 1200), record(4, 800, 3000), record(1, 1000), record(0, 1500)], 2)

seeds = {
    'fuzz_document/empty_list': document([]),
    'fuzz_document/measurement': document([record(0, 3)], 0),
    'fuzz_document/raw_and_hidden': document([record(4, 1, 3), record(2, 0), record(3, 1)], 1),
    'fuzz_document/wrong_magic': b'Zorv' + struct.pack('<iii', 0, 0, 0),
    # Several records with long curves, whole, cut inside the last one, and
    # with the torn rest of an interrupted append behind them.
    'fuzz_document/long_curves': long_curves,
    'fuzz_document/long_curves_cut': long_curves[:-1000],
    'fuzz_document/long_curves_torn_tail': long_curves + record(0, 500)[:5000],
    'fuzz_oldformat/one_record': old_record(b'Name', b'', [1, 2, 3], [4, 5, 6]),
    'fuzz_oldformat/two_records': old_record(b'', b'comment', [7], [8], b'\x01\x02\x03\x04\x05')
    + old_record(b'x', b'y', [], []),
    'fuzz_oldformat/zero_run': old_record(b'N', b'', [1], [2]) + bytes(64),
}
for ch in range(4):
    seeds['fuzz_report/one_channel_%d' % (ch + 1)] = report_batch(
        False, ch, status_cycle(232 if ch == 3 else 230, 1047, False))
seeds['fuzz_report/two_channel'] = report_batch(True, 0, status_cycle(220, 2201, True))
# The temperature byte's edges for both channels of the two-channel device:
# settling at 25, below 25 and reached, above 42.
seeds['fuzz_report/temperature_edges'] = report_batch(True, 0, b''.join(
    report(i, v, [1000] * 10, [2000] * 12) for i, v in ((8, 0x33), (10, 0xB0), (8, 0x56), (10, 0x56), (7, 255))))
# Counts the device should never send: more than a report holds, alone and together.
seeds['fuzz_report/impossible_counts'] = report_batch(True, 0, b''.join(
    report(0, 220, [7] * 30, counts=c) for c in ((31, 0), (20, 20), (255, 255), (0, 30), (30, 1))))
for name, data in seeds.items():
    os.makedirs(os.path.dirname(os.path.join(here, name)), exist_ok=True)
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
