#!/usr/bin/env python3
"""shortcut.py FILE.lnk: prints the shell link's target and its start-in
folder ("Start in"), one per line, as the link stores them."""
import struct
import sys

HAS_ID_LIST, HAS_LINK_INFO, HAS_NAME, HAS_RELATIVE_PATH, HAS_WORKING_DIR = 0x1, 0x2, 0x4, 0x8, 0x10
IS_UNICODE = 0x80


def main(path):
    data = open(path, 'rb').read()
    if len(data) < 76 or struct.unpack_from('<I', data, 0)[0] != 76:
        sys.exit(f'{path}: not a shell link')
    flags = struct.unpack_from('<I', data, 20)[0]
    at = 76
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from('<H', data, at)[0]
    target = ''
    if flags & HAS_LINK_INFO:
        size, header = struct.unpack_from('<II', data, at)
        info_flags = struct.unpack_from('<I', data, at + 8)[0]
        if info_flags & 1:  # a local path: base path and common suffix
            base = struct.unpack_from('<I', data, at + 16)[0]
            suffix = struct.unpack_from('<I', data, at + 24)[0]
            target = cstring(data, at + base) + cstring(data, at + suffix)
        at += size

    def string_data():
        nonlocal at
        count = struct.unpack_from('<H', data, at)[0]
        at += 2
        width = 2 if flags & IS_UNICODE else 1
        raw = data[at:at + count * width]
        at += count * width
        return raw.decode('utf-16-le' if width == 2 else 'latin-1')

    name = string_data() if flags & HAS_NAME else ''
    relative = string_data() if flags & HAS_RELATIVE_PATH else ''
    working = string_data() if flags & HAS_WORKING_DIR else ''
    del name, relative
    print(target)
    print(working)


def cstring(data, at):
    return data[at:data.index(b'\0', at)].decode('latin-1')


if __name__ == '__main__':
    main(sys.argv[1])
