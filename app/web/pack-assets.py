#!/usr/bin/env python3
"""The page's assets in one file, fetched in one request while the code compiles.

    pack-assets.py OUT ROOT FILE...

OUT holds one line of JSON, [[FILE, BYTES], ...] (each FILE relative to ROOT), and then
the files' bytes one after another in that order (app/web/loader.js unpacks it). OUT is
written only when it changes.
"""

import json
import pathlib
import sys


def main(argv):
    if len(argv) < 2:
        sys.exit('usage: pack-assets.py OUT ROOT FILE...')
    out, root, names = pathlib.Path(argv[0]), pathlib.Path(argv[1]), argv[2:]
    index, body = [], bytearray()
    for name in names:
        try:
            data = (root / name).read_bytes()
        except OSError as e:
            sys.exit(f'pack-assets.py: cannot read {root / name}: {e}')
        index.append([name, len(data)])
        body += data
    packed = json.dumps(index, separators=(',', ':')).encode('utf-8') + b'\n' + bytes(body)
    if not out.exists() or out.read_bytes() != packed:
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(packed)


if __name__ == '__main__':
    main(sys.argv[1:])
