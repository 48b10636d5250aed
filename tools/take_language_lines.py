#!/usr/bin/env python3
"""Takes the lines of some languages from another revision into the text data files.

usage: tools/take_language_lines.py <revision> <language>...

Translators of different languages change neighbouring lines of the same
files (one line per id and language), so git reports their branches as
conflicting although no cell was changed twice. After such a merge, check out
one side's data files and run this from the repository root to take the named
languages' lines from the other side:

    git checkout --ours l10n/data
    tools/take_language_lines.py l10nB pt es de fr ru it pl tr

Each line of the named languages in a working-tree file is replaced by the
line of the same id and language in <revision>; ids and line order stay as
they are. A cell that exists on one side only stops the script unchanged.
"""
import glob
import os
import subprocess
import sys


def cell_key(line):
    fields = line.split('\t')
    return (fields[0], fields[1]) if len(fields) >= 3 and not line.startswith('#') else None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    revision, languages = sys.argv[1], set(sys.argv[2:])
    updates = {}
    for path in sorted(glob.glob(os.path.join('l10n', 'data', '*.txt'))):
        theirs = subprocess.run(['git', 'show', f'{revision}:{path}'], check=True, capture_output=True,
                                text=True, encoding='utf-8').stdout.split('\n')
        taken = {cell_key(line): line for line in theirs if cell_key(line) and cell_key(line)[1] in languages}
        with open(path, encoding='utf-8') as f:
            ours = f.read().split('\n')
        mine = {cell_key(line) for line in ours if cell_key(line) and cell_key(line)[1] in languages}
        if mine != set(taken):
            sys.exit(f'{path}: the cells of {" ".join(sorted(languages))} differ between the two sides; '
                     'merge this file by hand')
        updates[path] = [taken.get(cell_key(line), line) if cell_key(line) else line for line in ours]
    for path, lines in updates.items():
        with open(path, 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines))


if __name__ == '__main__':
    main()
