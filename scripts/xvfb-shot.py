#!/usr/bin/env python3
"""Cuts a rectangle out of the screen of an Xvfb started with -fbdir (its Xvfb_screen0 file, in
XWD form, 24 or 32 bits per pixel) and writes it as a PNG picture, no imaging library needed:
  xvfb-shot.py SCREEN_FILE X Y WIDTH HEIGHT OUT.png
"""
import struct
import sys
import zlib


def main(screen, x, y, width, height, out):
    data = open(screen, 'rb').read()
    header = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format, depth, screen_width, screen_height = header[:6]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = header[7], header[11], header[12], header[19]
    if version != 7 or pixmap_format != 2 or bits_per_pixel != 32:
        sys.exit(f'{screen}: only 32-bit ZPixmap XWD screens')
    pixels = header_size + 12 * ncolors
    rows = []
    for row in range(y, y + height):
        start = pixels + row * bytes_per_line + 4 * x
        line = data[start:start + 4 * width]
        rgb = bytearray()
        for i in range(0, len(line), 4):
            b, g, r = (line[i], line[i + 1], line[i + 2]) if byte_order == 0 else \
                      (line[i + 3], line[i + 2], line[i + 1])
            rgb += bytes((r, g, b))
        rows.append(b'\0' + bytes(rgb))

    def chunk(kind, body):
        return struct.pack('>I', len(body)) + kind + body + \
            struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff)

    with open(out, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n')
        f.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b'IDAT', zlib.compress(b''.join(rows), 9)))
        f.write(chunk(b'IEND', b''))


if __name__ == '__main__':
    if len(sys.argv) != 7:
        sys.exit(__doc__)
    main(sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6])
