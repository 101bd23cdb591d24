#!/usr/bin/env python3
"""The browser page's content in two packs, which the page unpacks into its
file system itself (runtime/web/canvas.js):
  ludo.data        what main() waits for: the pictures the screens draw and
                   the data files the game reads;
  ludo-later.data  fetched once the first picture is up: the sounds and the
                   tutorial's lesson pictures, more than half of the bytes,
                   which nothing needs in the first second.
Each pack is a little-endian 32-bit length, a JSON list of [path, start, end]
(the offsets counted after the list) and the files' bytes one after another.
A pack is written only when it changed.
  tools/web-packs.py PAGE_DIR CONTENT_DIR LESSONS_DIR SOUNDS_DIR
"""
import json
import os
import struct
import sys


def files(folder, mount, skip=()):
    for top, dirs, names in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if os.path.join(top, d) not in skip)
        for name in sorted(names):
            if name.endswith(('.cpp', '.h')):
                continue  # code kept beside the content, not content
            path = os.path.join(top, name)
            yield mount + '/' + os.path.relpath(path, folder), path


def pack(target, entries):
    index, blobs, at = [], [], 0
    for mounted, path in entries:
        with open(path, 'rb') as f:
            data = f.read()
        index.append([mounted, at, at + len(data)])
        blobs.append(data)
        at += len(data)
    head = json.dumps(index, separators=(',', ':')).encode()
    data = struct.pack('<I', len(head)) + head + b''.join(blobs)
    if os.path.exists(target):
        with open(target, 'rb') as f:
            if f.read() == data:
                return
    with open(target, 'wb') as f:
        f.write(data)


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    out, content, lessons, sounds = sys.argv[1:]
    pictures = os.path.join(content, 'pictures')
    # Lessons the source tree may hold are the native program's PNGs: the
    # page has its own, smaller ones.
    first = list(files(pictures, '/content/pictures', skip={os.path.join(pictures, 'lessons')}))
    first += files(os.path.join(content, 'data'), '/content/data')
    later = list(files(sounds, '/content/sounds')) + list(files(lessons, '/content/pictures/lessons'))
    if not later:
        sys.exit('web-packs.py: no sounds or lessons in ' + sounds + ' and ' + lessons)
    pack(os.path.join(out, 'ludo.data'), first)
    pack(os.path.join(out, 'ludo-later.data'), later)


main()
