#!/usr/bin/env python3
"""The page's assets in one file, fetched in one request while the code compiles.

    pack-assets.py OUT ROOT START FILE...

OUT holds one line of JSON, [[FILE, BYTES, EARLY], ...] (each FILE relative to ROOT;
EARLY 1 for a picture the START list names, one the start screen draws, else 0), and then
the files' bytes one after another in that order (app/web/loader.js unpacks it). OUT is
written only when it changes.
"""

import json
import pathlib
import sys


def main(argv):
    if len(argv) < 3:
        sys.exit('usage: pack-assets.py OUT ROOT START FILE...')
    out, root, start, names = pathlib.Path(argv[0]), pathlib.Path(argv[1]), argv[2], argv[3:]
    try:
        lines = pathlib.Path(start).read_text(encoding='utf-8').splitlines()
    except OSError as e:
        sys.exit(f'pack-assets.py: cannot read {start}: {e}')
    early = {line.strip() for line in lines if line.strip() and not line.startswith('#')}
    unknown = sorted(early - set(names))
    if unknown:
        sys.exit(f'pack-assets.py: {start} names pictures that are not packed: {", ".join(unknown)}')
    index, body = [], bytearray()
    for name in names:
        try:
            data = (root / name).read_bytes()
        except OSError as e:
            sys.exit(f'pack-assets.py: cannot read {root / name}: {e}')
        index.append([name, len(data), 1 if name in early else 0])
        body += data
    packed = json.dumps(index, separators=(',', ':')).encode('utf-8') + b'\n' + bytes(body)
    if not out.exists() or out.read_bytes() != packed:
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_bytes(packed)


if __name__ == '__main__':
    main(sys.argv[1:])
