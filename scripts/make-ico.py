#!/usr/bin/env python3
"""Packs square PNG pictures into one Windows icon file, each image stored as PNG (Windows Vista
and later read those), largest last:  make-ico.py OUT.ico IN.png ...
"""
import struct
import sys


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('not a PNG picture')
    return struct.unpack('>II', data[16:24])


def main(out, inputs):
    images = sorted((open(path, 'rb').read() for path in inputs), key=lambda d: png_size(d)[0])
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b'', b''
    for data in images:
        width, height = png_size(data)
        # 256 is written as 0 in the one-byte size fields.
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset)
        blobs += data
        offset += len(data)
    with open(out, 'wb') as f:
        f.write(header + entries + blobs)


if __name__ == '__main__':
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2:])
