#!/usr/bin/env python3
"""Every character the game can put on the screen, for the page's font subset.

    font-characters.py OUT CONTENT_JSON FOLDER...

The game's texts are its content (every string of the content file, keys included) and
the string and character literals of its code (every .cpp and .h under the folders):
more than it shows (comments and log lines come along), never less. Printable ASCII is
always in, for the numbers and names the game formats. OUT is written only when it
changes, so the font is subset again only then.
"""

import json
import pathlib
import re
import sys

# A string literal (with an optional encoding prefix), a raw string literal, or a
# character literal of a single line.
LITERAL = re.compile(r'(?:u8|u|U|L)?R"([^(\s]{0,16})\((.*?)\)\1"'
                     r'|"((?:[^"\\\n]|\\.)*)"'
                     r"|'((?:[^'\\\n]|\\.){1,8})'", re.S)
ESCAPES = {'n': '\n', 't': '\t', 'r': '\r', '0': '\0', 'a': '\a', 'b': '\b', 'f': '\f',
           'v': '\v', '\\': '\\', '"': '"', "'": "'", '?': '?'}


def unescape(body):
    """The text of a literal's body: escapes decoded, \\x bytes read as UTF-8."""
    out = bytearray()
    i = 0
    while i < len(body):
        c = body[i]
        if c != '\\' or i + 1 == len(body):
            out += c.encode('utf-8')
            i += 1
            continue
        e = body[i + 1]
        if e == 'x':
            m = re.match(r'[0-9a-fA-F]{1,2}', body[i + 2:])
            if m:
                out.append(int(m.group(0), 16))
                i += 2 + len(m.group(0))
                continue
        elif e in 'uU':
            n = 4 if e == 'u' else 8
            digits = body[i + 2:i + 2 + n]
            if re.fullmatch(r'[0-9a-fA-F]{%d}' % n, digits):
                out += chr(int(digits, 16)).encode('utf-8', 'replace')
                i += 2 + n
                continue
        elif e in '1234567':
            m = re.match(r'[0-7]{1,3}', body[i + 1:])
            out.append(int(m.group(0), 8) & 0xFF)
            i += 1 + len(m.group(0))
            continue
        out += ESCAPES.get(e, e).encode('utf-8')
        i += 2
    return out.decode('utf-8', 'replace')


def strings_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from strings_of(item)
    elif isinstance(value, list):
        for item in value:
            yield from strings_of(item)


def main(argv):
    if len(argv) < 3:
        sys.exit('usage: font-characters.py OUT CONTENT_JSON FOLDER...')
    out, content, folders = pathlib.Path(argv[0]), pathlib.Path(argv[1]), argv[2:]
    chars = {chr(c) for c in range(0x20, 0x7F)}
    try:
        data = json.loads(content.read_text(encoding='utf-8'))
    except (OSError, ValueError) as e:
        sys.exit(f'font-characters.py: cannot read {content}: {e}')
    for text in strings_of(data):
        chars.update(text)
    for folder in folders:
        for path in sorted(pathlib.Path(folder).rglob('*')):
            if path.suffix not in ('.cpp', '.h') or not path.is_file():
                continue
            try:
                source = path.read_text(encoding='utf-8')
            except (OSError, UnicodeDecodeError) as e:
                sys.exit(f'font-characters.py: cannot read {path}: {e}')
            for m in LITERAL.finditer(source):
                body = m.group(2) if m.group(2) is not None else m.group(3)
                if body is None:
                    body = m.group(4)
                chars.update(unescape(body) if m.group(2) is None else body)
    # Only what a font can draw: no control characters, no replacement for bad bytes.
    chars = sorted(c for c in chars if c.isprintable() and c != '\ufffd')
    text = ''.join(chars) + '\n'
    if not out.exists() or out.read_text(encoding='utf-8') != text:
        out.parent.mkdir(parents=True, exist_ok=True)
        out.write_text(text, encoding='utf-8')


if __name__ == '__main__':
    main(sys.argv[1:])
