#!/usr/bin/env python3
"""tools/glyphfont run as the build runs it: the same bytes every time (those of the build's
font), and a clear error that leaves an earlier font in place for input it cannot use.

  glyphfont_test.py GLYPHFONT.py SOURCE.ttf BUILT.otfont
"""
import os
import subprocess
import sys
import tempfile
import unittest

TOOL, SOURCE, BUILT = sys.argv[1:4]


def run(*args):
    return subprocess.run([sys.executable, TOOL, *args], capture_output=True, text=True)


class GlyphFontTool(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix='vb_glyphfont_test_')
        self.out = os.path.join(self.dir.name, 'OTGlyphsEx.otfont')

    def tearDown(self):
        self.dir.cleanup()

    def test_the_same_source_gives_the_same_bytes(self):
        self.assertEqual(run(SOURCE, self.out).returncode, 0)
        first = open(self.out, 'rb').read()
        self.assertEqual(run(SOURCE, self.out).returncode, 0)
        self.assertEqual(open(self.out, 'rb').read(), first)
        self.assertEqual(open(BUILT, 'rb').read(), first, 'the build made the same font')
        self.assertEqual(sorted(os.listdir(self.dir.name)), ['OTGlyphsEx.otfont'], 'no temporary file left')

    def test_unusable_input_is_refused_and_keeps_the_earlier_font(self):
        earlier = b'an earlier font'
        not_a_font = os.path.join(self.dir.name, 'notes.ttf')
        with open(not_a_font, 'wb') as f:
            f.write(b'\0\1\0\0' + b'\0' * 8)  # a TrueType header without tables
        cases = [(os.path.join(self.dir.name, 'missing.ttf'), 'cannot read'),
                 (not_a_font, 'not a usable TrueType font')]
        for source, message in cases:
            with self.subTest(source=source):
                with open(self.out, 'wb') as f:
                    f.write(earlier)
                r = run(source, self.out)
                self.assertEqual(r.returncode, 1)
                self.assertIn(message, r.stderr)
                self.assertIn(source, r.stderr)
                self.assertEqual(open(self.out, 'rb').read(), earlier)

    def test_the_table_names_each_mark(self):
        r = run('--table')
        self.assertEqual(r.returncode, 0)
        lines = r.stdout.splitlines()
        self.assertEqual([ln[0] for ln in lines], list('abcdefghijkl'))
        self.assertEqual([int(ln.split()[1]) for ln in lines], list(range(12)))

    def test_wrong_arguments_print_the_usage(self):
        r = run(SOURCE)
        self.assertEqual(r.returncode, 2)
        self.assertIn('glyphfont.py DejaVuSans.ttf OUT.otfont', r.stderr)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1])
