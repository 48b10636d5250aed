#!/usr/bin/env python3
"""Turns the text data files (l10n/data/*.txt) into C++ tables.

usage: gen_text_tables.py <data folder> <output folder> <context>...

Each data file names its context in its first line
(# Texts of the "<context>" context...); for each context it writes <output folder>/text_table_<context>.cpp, which
defines `const vorn::TextTableData <context>TextTable` in namespace
tobrelunix_text: ids ascending, 17 UTF-8 texts per id (null where the language
holds no text of its own), and one bit mask per id of the languages whose own
text is still to be written. Any malformed line stops the build, and so does a
translation that breaks what its English text relies on (see check_translation).
"""
import glob
import os
import re
import sys

LANGUAGES = ['en', 'ja', 'zh_Hans', 'zh_Hant', 'ko', 'pt', 'es', 'de', 'fr', 'ru',
             'it', 'th', 'vi', 'pl', 'in', 'ms', 'tr']
UNESCAPE = {'n': '\n', 't': '\t', 'b': '\b', '\\': '\\'}


def fail(path, number, message):
    sys.exit(f'{path}:{number}: {message}')


def unescape(path, number, text):
    out, i = [], 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            if i + 1 >= len(text) or text[i + 1] not in UNESCAPE:
                fail(path, number, 'unknown escape')
            out.append(UNESCAPE[text[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def read_table(path):
    rows = {}
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            fields = line.split('\t')
            if len(fields) < 3 or fields[1] not in LANGUAGES:
                fail(path, number, 'expected <id> <language> T|P [text]')
            try:
                text_id = int(fields[0])
            except ValueError:
                fail(path, number, 'bad id')
            if text_id < 0 or text_id > 0x7fffffff:
                fail(path, number, 'id out of range')
            language = LANGUAGES.index(fields[1])
            row = rows.setdefault(text_id, [None] * len(LANGUAGES) + [0])
            if row[language] is not None or row[-1] & (1 << language):
                fail(path, number, 'duplicate cell')
            if fields[2] == 'T' and len(fields) == 4:
                row[language] = unescape(path, number, fields[3])
            elif fields[2] == 'P' and len(fields) == 3 and language != 0:
                row[-1] |= 1 << language
            else:
                fail(path, number, 'expected T <text> or P (not for en)')
    return rows


PLACEHOLDER = re.compile(r'%(?:[0-9]+|[a-zA-Z])')
PARENTHESISED_MNEMONIC = re.compile(r'\(&([^\s&)])\)')
ANY_MNEMONIC = re.compile(r'&[^\s&]')
FILE_PATTERN = re.compile(r'\(\*\.[^)]*\)')
TRAILING_BLANKS = (' ', '\u3000')

# Translations that differ from their English text on purpose, by the rule
# they may break: (context, id, language) -> what the rule accepts instead.
# Keep this list short; a new entry needs a reason the user can see.
EXEMPT = {
    # The already-open question names no file in these languages.
    'placeholders': {('common', 52, lang): None for lang in ('ja', 'zh_Hans', 'zh_Hant', 'ko')},
    'mnemonic': {
        # The palette lock has no mnemonic in Russian.
        ('menuColor', 6, 'ru'): None,
        # The onion-skin entry gains an F mnemonic where the English has none.
        **{('menuView', 15, lang): 'F' for lang in ('ja', 'zh_Hans', 'zh_Hant', 'ko', 'es', 'vi')},
        # "Move to New Folder(&l)": these languages underline a capital I.
        **{('menuLayerFilter', 53, lang): 'I'
           for lang in ('ja', 'zh_Hans', 'zh_Hant', 'ko', 'pt', 'es', 'fr')},
    },
}


def mnemonic_problem(english, text, exempt):
    """What is wrong with the keyboard mnemonic of a translation, or None.

    A parenthesised "(&X)" in the English stays parenthesised with the same
    letter (a blank before it is a language's own habit); an ampersand inside
    the words may become either form; a text whose English has no mnemonic
    gets none. An exempt cell may also have no mnemonic or the listed letter."""
    marks = ANY_MNEMONIC.findall(text)
    parenthesised = PARENTHESISED_MNEMONIC.findall(text)
    wanted = PARENTHESISED_MNEMONIC.search(english)
    if wanted:
        problem = (None if len(marks) == 1 and parenthesised == [wanted.group(1)]
                   else f'mnemonic: expected one (&{wanted.group(1)})')
    elif ANY_MNEMONIC.search(english):
        problem = None if len(marks) == 1 else 'mnemonic: expected exactly one &'
    else:
        problem = 'mnemonic: the English has none' if marks else None
    if problem and exempt is not ...:
        if not marks or (len(marks) == 1 and parenthesised == [exempt]):
            return None
        if exempt is not None:
            problem += f' or (&{exempt})'
    return problem


def check_translation(context, text_id, language, english, text):
    """The problems of one translated text measured against its English text."""
    problems = []
    if english and not text:
        problems.append('empty where the English is not')
    if (sorted(PLACEHOLDER.findall(text)) != sorted(PLACEHOLDER.findall(english))
            and (context, text_id, language) not in EXEMPT['placeholders']):
        problems.append('placeholders differ from the English ' + ' '.join(PLACEHOLDER.findall(english)))
    problem = mnemonic_problem(english, text, EXEMPT['mnemonic'].get((context, text_id, language), ...))
    if problem:
        problems.append(problem)
    if text.count('\n') != english.count('\n'):
        problems.append(f'{english.count(chr(10))} line break(s) expected')
    for blank in TRAILING_BLANKS:
        # Callers join these texts to what follows and rely on the blank.
        if english.endswith(blank) and not text.endswith(blank):
            problems.append(f'trailing {blank!r} of the English missing')
    for pattern in FILE_PATTERN.findall(english):
        if pattern not in text:
            problems.append(f'file pattern {pattern} changed')
    return problems


def check_table(context, path, rows):
    """Every problem of the translations of one data file, as printable lines."""
    lines = []
    for text_id in sorted(rows):
        english = rows[text_id][0]
        if english is None:
            continue
        for language in range(1, len(LANGUAGES)):
            text = rows[text_id][language]
            if text is None:
                continue
            for problem in check_translation(context, text_id, LANGUAGES[language], english, text):
                lines.append(f'{path}: id {text_id} {LANGUAGES[language]}: {problem}: {text!r}')
    return lines


def c_literal(text):
    out = ['"']
    for byte in text.encode('utf-8'):
        if byte in (0x22, 0x5c):
            out.append('\\' + chr(byte))
        elif 0x20 <= byte < 0x7f and byte != 0x3f:  # '?' escaped to rule out trigraphs
            out.append(chr(byte))
        else:
            out.append('\\%03o' % byte)
    out.append('"')
    return ''.join(out)


def write_table(context, source, rows, out_path):
    ids = sorted(rows)
    lines = [f'// Generated from l10n/data/{os.path.basename(source)} by l10n/gen_text_tables.py. Do not edit.',
             '#include "engine/support/engine_text.h"', '',
             'namespace tobrelunix_text {', 'namespace {', '']
    lines.append('const int kIds[] = {' + ', '.join(map(str, ids)) + '};')
    lines.append('const char* const kTexts[] = {')
    for text_id in ids:
        row = rows[text_id]
        cells = ['nullptr' if t is None else c_literal(t) for t in row[:-1]]
        lines.append(f'    // {text_id}')
        lines.append('    ' + ', '.join(cells) + ',')
    lines.append('};')
    lines.append('const std::uint32_t kPending[] = {'
                 + ', '.join('0x%x' % rows[i][-1] for i in ids) + '};')
    lines += ['', '} // namespace', '',
              f'extern const vorn::TextTableData {context}TextTable;',
              f'const vorn::TextTableData {context}TextTable = {{"{context}", {len(ids)}, kIds, kTexts, kPending}};',
              '', '} // namespace tobrelunix_text', '']
    content = '\n'.join(lines)
    try:
        with open(out_path, encoding='utf-8') as f:
            if f.read() == content:
                return
    except OSError:
        pass
    with open(out_path, 'w', encoding='utf-8') as f:
        f.write(content)


HEADER = re.compile(r'^# Texts of the "(\w+)" context')


def data_files_by_context(data_dir):
    files = {}
    for path in sorted(glob.glob(os.path.join(data_dir, '*.txt'))):
        with open(path, encoding='utf-8') as f:
            match = HEADER.match(f.readline())
        if not match:
            fail(path, 1, 'no context header')
        if match.group(1) in files:
            fail(path, 1, f'context {match.group(1)} also in {files[match.group(1)]}')
        files[match.group(1)] = path
    return files


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    data_dir, out_dir = sys.argv[1], sys.argv[2]
    os.makedirs(out_dir, exist_ok=True)
    files = data_files_by_context(data_dir)
    tables, problems = {}, []
    for context in sys.argv[3:]:
        if context not in files:
            sys.exit(f'{context}: no data file')
        tables[context] = read_table(files[context])
        if not tables[context]:
            sys.exit(f'{context}: no texts')
        problems += check_table(context, files[context], tables[context])
    if problems:
        sys.exit('\n'.join(problems + [f'{len(problems)} translation(s) break their English text']))
    for context, rows in tables.items():
        write_table(context, files[context], rows, os.path.join(out_dir, f'text_table_{context}.cpp'))


if __name__ == '__main__':
    main()
