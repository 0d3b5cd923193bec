#!/usr/bin/env python3
"""make_ico: a Windows icon file from square PNG icons (make_icon's).

    make_ico.py OUT.ico ICON.png...

Each PNG goes into the .ico as it is, one image per size: Windows Vista and
later read PNG images inside an icon file."""
import struct
import sys


def png_size(data, name):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        sys.exit(f"make_ico: {name} is not a PNG file")
    width, height = struct.unpack(">II", data[16:24])
    if width != height or not 16 <= width <= 256:
        sys.exit(f"make_ico: {name} is {width}x{height}; an icon image is square, 16 to 256")
    return width


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: make_ico.py OUT.ico ICON.png...")
    images = []
    for name in sys.argv[2:]:
        with open(name, "rb") as f:
            data = f.read()
        images.append((png_size(data, name), data))
    images.sort()
    head = struct.pack("<HHH", 0, 1, len(images))
    offset = len(head) + 16 * len(images)
    entries, bodies = b"", b""
    for size, data in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        bodies += data
        offset += len(data)
    with open(sys.argv[1], "wb") as f:
        f.write(head + entries + bodies)


if __name__ == "__main__":
    main()
