#!/usr/bin/python3
"""Fails when the program's sources hold texts that the .ts files lack.

    /usr/bin/python3 tools/check_translations.py --lupdate LUPDATE \
        --sources LIST.lst [--option OPT ...] TS_FILE...

Runs lupdate over the sources into a temporary copy of each .ts file (the
files themselves are left alone) and compares the messages (context, source
text, comment) of the copy with those of the file. Texts the sources hold and
a file lacks are listed, with the command that brings the files up to date.
Exit status 0 when every file holds every text, 1 otherwise, 2 when lupdate
cannot be run.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree


def messages(path):
    """The set of (context, source, comment) of a .ts file."""
    found = set()
    for context in ElementTree.parse(path).getroot().iter('context'):
        name = context.findtext('name', default='')
        for message in context.iter('message'):
            found.add((name, message.findtext('source', default=''), message.findtext('comment', default='')))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--lupdate', required=True)
    parser.add_argument('--sources', required=True, help='lupdate list file, one source per line')
    parser.add_argument('--option', action='append', default=[], help='an lupdate option (repeat)')
    parser.add_argument('ts_files', nargs='+')
    args = parser.parse_args()

    failed = False
    with tempfile.TemporaryDirectory() as scratch:
        for ts_file in args.ts_files:
            copy = os.path.join(scratch, os.path.basename(ts_file))
            shutil.copyfile(ts_file, copy)
            run = subprocess.run([args.lupdate, '-silent'] + args.option + ['@' + args.sources, '-ts', copy],
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                print('lupdate failed on %s:\n%s' % (ts_file, run.stdout), file=sys.stderr)
                return 2
            missing = sorted(messages(copy) - messages(ts_file))
            if missing:
                failed = True
                print('%s lacks %d text(s) of the sources:' % (ts_file, len(missing)))
                for context, source, comment in missing:
                    print('  [%s] %r%s' % (context, source, ' (%s)' % comment if comment else ''))
    if failed:
        print('Bring the .ts files up to date with: cmake --build <build folder> --target update_translations, '
              'then translate the new texts and commit app/languages/*.ts.')
        return 1
    print('every text of the sources is in %s' % ', '.join(os.path.basename(f) for f in args.ts_files))
    return 0


if __name__ == '__main__':
    sys.exit(main())
