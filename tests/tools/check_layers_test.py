#!/usr/bin/env python3
"""tools/check-layers on small fixture trees: it must find every edge against the
order, with its file and line, and nothing else.

    check_layers_test.py PATH-TO-check-layers
"""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = None

ORDER = """# Architecture

## Layers

```layers
app tool        # two independent tops
mid             # the middle
base lib        # the bottom, two independent units

allow base -> mid/Metrics.h   # the one upward edge the design makes
allow base -> mid/shared/
```
"""


def make_tree(root, files, order=ORDER):
    if order is not None:
        os.makedirs(os.path.join(root, "docs"))
        with open(os.path.join(root, "docs", "ARCHITECTURE.md"), "w") as f:
            f.write(order)
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run(files, order=ORDER):
    with tempfile.TemporaryDirectory(prefix="check-layers-") as root:
        make_tree(root, files, order)
        p = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return p.returncode, p.stdout + p.stderr


# Headers every case can include.
BASE = {
    "base/Low.h": "#pragma once\n",
    "mid/Middle.h": '#pragma once\n#include "base/Low.h"\n',
    "mid/Metrics.h": "#pragma once\n",
    "mid/Other.h": "#pragma once\n",
    "mid/shared/Types.h": "#pragma once\n",
    "app/App.h": "#pragma once\n",
    "tool/Tool.h": "#pragma once\n",
}


class CheckLayers(unittest.TestCase):
    def test_edges(self):
        # (name, extra files, exit status, lines the output must hold)
        cases = [
            ("downward, own unit, beside the file and system headers pass",
             {"app/Main.cpp": '#include "mid/Middle.h"\n#include "App.h"\n#include "base/Low.h"\n'
                              '#include <vector>\n#include "gtest/gtest.h"\n'},
             0, ["follow the layer order"]),
            ("upward edge", {"base/Low.cpp": '// top\n\n#include "app/App.h"\n'},
             1, ["base/Low.cpp:3: base -> app (app/App.h): app is above base in the layer order"]),
            ("upward edge through a relative path",
             {"base/deep/x.cpp": '#include "../../mid/Other.h"\n'},
             1, ["base/deep/x.cpp:1: base -> mid (mid/Other.h): mid is above base"]),
            ("spaced directive", {"mid/x.cpp": '  #  include "app/App.h"\n'},
             1, ["mid/x.cpp:1: mid -> app (app/App.h)"]),
            ("units on one line are independent",
             {"tool/x.cpp": '#include "app/App.h"\n'},
             1, ["tool/x.cpp:1: tool -> app (app/App.h): app stands beside tool in the layer order"]),
            ("an exception lets one file through, not its neighbours",
             {"base/a.cpp": '#include "mid/Metrics.h"\n#include "mid/shared/Types.h"\n#include "mid/Other.h"\n'},
             1, ["base/a.cpp:3: base -> mid (mid/Other.h)", "1 against the layer order"]),
            ("an exception is for its unit only",
             {"lib/x.cpp": '#include "mid/Metrics.h"\n'},
             1, ["lib/x.cpp:1: lib -> mid (mid/Metrics.h): mid is above lib"]),
            ("a folder the order does not name",
             {"extra/z.cpp": '#include "base/Low.h"\n'},
             1, ["extra/z.cpp: extra holds sources but is not in the layer order"]),
            ("an include into a folder the order does not name",
             {"app/x.cpp": '#include "stray/s.h"\n', "stray/s.h": ""},
             1, ["app/x.cpp:1: app -> stray (stray/s.h): stray is not in the layer order",
                 "stray/s.h: stray holds sources"]),
            ("build trees and hidden folders are not the tree",
             {"build/native/CMakeCache.txt": "", "build/native/CMakeFiles/id.cpp": '#include "app/App.h"\n',
              ".git/hook.c": '#include "app/App.h"\n'},
             0, ["follow the layer order"]),
        ]
        for name, extra, status, wanted in cases:
            with self.subTest(name):
                code, out = run({**BASE, **extra})
                self.assertEqual(code, status, out)
                for w in wanted:
                    self.assertIn(w, out)

    def test_every_edge_is_reported(self):
        code, out = run({**BASE, "base/a.cpp": '#include "app/App.h"\n#include "tool/Tool.h"\n',
                         "mid/b.h": '#include "app/App.h"\n'})
        self.assertEqual(code, 1, out)
        self.assertEqual(out.count("is above"), 3, out)

    def test_an_order_that_cannot_be_read_is_an_error_not_a_pass(self):
        cases = [
            ("no order file", None, "cannot read docs/ARCHITECTURE.md"),
            ("no block", "# Architecture\n\nNo order here.\n", "has no ```layers block"),
            ("empty block", "```layers\n# nothing\n```\n", "names no unit"),
            ("unit twice", "```layers\napp\nmid app\nbase\n```\n", "unit app appears twice"),
            ("exception for an unknown unit", "```layers\napp mid tool base\nallow nope -> mid/x.h\n```\n",
             "names nope, which is not in the order"),
            ("unreadable exception", "```layers\napp mid tool base\nallow base mid/x.h\n```\n",
             "cannot read the exception"),
        ]
        for name, order, wanted in cases:
            with self.subTest(name):
                code, out = run(BASE, order)
                self.assertEqual(code, 2, out)
                self.assertIn(wanted, out)


if __name__ == "__main__":
    if len(sys.argv) < 2:
        print("usage: check_layers_test.py PATH-TO-check-layers", file=sys.stderr)
        sys.exit(2)
    CHECKER = sys.argv.pop(1)
    unittest.main(verbosity=2)
