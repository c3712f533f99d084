#!/usr/bin/env python3
"""PNG chores with no imaging library at hand (8-bit RGB or RGBA, not interlaced):
  pngtool.py crop IN X Y WIDTH HEIGHT OUT   cuts a rectangle out of a picture
  pngtool.py xpm IN NAME                    prints the picture as a C array NAME in XPM form
  pngtool.py xwd SCREEN X Y WIDTH HEIGHT OUT
                                            cuts a rectangle out of the screen file of an Xvfb
                                            started with -fbdir (XWD, 32 bits per pixel)
  pngtool.py ico OUT IN...                  packs square pictures into one Windows icon file
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, 'rb').read()
    chunks, pos = {}, 8
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunks.setdefault(kind, []).append(data[pos + 8:pos + 8 + length])
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', chunks[b'IHDR'][0])
    if depth != 8 or colour not in (2, 6) or interlace:
        sys.exit(f'{path}: only 8-bit RGB or RGBA pictures without interlacing')
    bpp = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(b''.join(chunks[b'IDAT'])), width * bpp
    rows, prev = [], bytearray(stride)
    for r in range(height):
        start = r * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, colour, bpp, rows


def write_png(path, width, height, colour, rows):
    def chunk(kind, payload):
        return (struct.pack('>I', len(payload)) + kind + payload +
                struct.pack('>I', zlib.crc32(kind + payload)))
    body = b''.join(b'\0' + bytes(row) for row in rows)
    header = struct.pack('>IIBBBBB', width, height, 8, colour, 0, 0, 0)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) +
                  chunk(b'IDAT', zlib.compress(body, 9)) + chunk(b'IEND', b''))


def crop(path, x, y, width, height, output):
    _, _, colour, bpp, rows = read_png(path)
    write_png(output, width, height, colour,
              [row[x * bpp:(x + width) * bpp] for row in rows[y:y + height]])


def xpm(path, name):
    width, height, _, bpp, rows = read_png(path)
    # Pixels mostly transparent are left out; the rest keep their colour, made opaque.
    def colour(row, i):
        pixel = row[i * bpp:(i + 1) * bpp]
        if bpp == 4 and pixel[3] < 128:
            return 'None'
        return '#%02X%02X%02X' % tuple(pixel[:3])
    pixels = [[colour(row, i) for i in range(width)] for row in rows]
    palette = sorted({c for line in pixels for c in line})
    symbols = '.#abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'
    per = 1 if len(palette) <= len(symbols) else 2
    keys = [symbols[i] if per == 1 else symbols[i // len(symbols)] + symbols[i % len(symbols)]
            for i in range(len(palette))]
    key = dict(zip(palette, keys))
    print('/* XPM */')
    print(f'static const char *{name}[] = {{')
    print(f'"{width} {height} {len(palette)} {per}",')
    for c in palette:
        print(f'"{key[c]} c {c}",')
    print(',\n'.join('"' + ''.join(key[c] for c in line) + '"' for line in pixels))
    print('};')


def xwd(screen, x, y, width, height, output):
    data = open(screen, 'rb').read()
    header = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format = header[:3]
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
        rows.append(rgb)
    write_png(output, width, height, 2, rows)


def ico(output, inputs):
    # Each image stored as PNG (Windows Vista and later read those), largest last.
    def size(data):
        if data[:8] != b'\x89PNG\r\n\x1a\n':
            sys.exit('not a PNG picture')
        return struct.unpack('>II', data[16:24])
    images = sorted((open(path, 'rb').read() for path in inputs), key=lambda d: size(d)[0])
    header = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, blobs = b'', b''
    for data in images:
        width, height = size(data)
        # 256 is written as 0 in the one-byte size fields.
        entries += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(data),
                               offset)
        blobs += data
        offset += len(data)
    with open(output, 'wb') as out:
        out.write(header + entries + blobs)


if __name__ == '__main__':
    if sys.argv[1:2] == ['crop'] and len(sys.argv) == 8:
        crop(sys.argv[2], *map(int, sys.argv[3:7]), sys.argv[7])
    elif sys.argv[1:2] == ['xpm'] and len(sys.argv) == 4:
        xpm(sys.argv[2], sys.argv[3])
    elif sys.argv[1:2] == ['xwd'] and len(sys.argv) == 8:
        xwd(sys.argv[2], *map(int, sys.argv[3:7]), sys.argv[7])
    elif sys.argv[1:2] == ['ico'] and len(sys.argv) >= 4:
        ico(sys.argv[2], sys.argv[3:])
    else:
        sys.exit(__doc__)
