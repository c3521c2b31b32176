#!/usr/bin/env python3
"""The Windows source check's batching: which names keep two sources apart, and that a batch
that fails still names exactly the sources that fail on their own."""

import concurrent.futures
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_windows_sources as check  # noqa: E402

# (name, source, names it keeps to itself, names it must not claim)
SOURCES = [
    ("anonymous helpers", "namespace {\nconst QColor brandBlue(1, 2, 3);\n"
     "bool isBlank(const QString &t) { return t.trimmed().isEmpty(); }\n"
     "class RoleBanner : public QWidget {\n    void paint() { update(); }\n};\n"
     "constexpr int kGap = 8;\nusing Rows = QList<int>;\n}\n",
     {"brandBlue", "isBlank", "RoleBanner", "kGap", "Rows"}, {"trimmed", "update", "paint"}),
    ("file-level static", "static int counter = 0;\nstatic QString label(int n) { return {}; }\n",
     {"counter", "label"}, set()),
    ("named namespace and members", "namespace Finance {\nint total() { return 1; }\n}\n"
     "void Screen::build()\n{\n    int local = 0;\n    helper(local);\n}\n",
     set(), {"total", "build", "local", "helper"}),
    ("comments and strings", "// namespace { int fake; }\n"
     "const char *s = \"namespace { int x; }\";\n"
     "namespace {\n/* int hidden; */\nint real = 1;\n}\n",
     {"real"}, {"fake", "x", "hidden"}),
    ("nested braces inside the namespace", "namespace {\nstruct Row {\n    int a;\n};\n"
     "void f()\n{\n    if (true) {\n        int inner = 2;\n    }\n}\nint after;\n}\n",
     {"Row", "f", "after"}, {"a", "inner"}),
]


class LocalNames(unittest.TestCase):
    def test_names(self):
        for name, source, kept, not_claimed in SOURCES:
            with self.subTest(name):
                names = check.local_names(source)
                self.assertTrue(kept <= names, f"missing {kept - names} in {names}")
                self.assertFalse(not_claimed & names, f"claimed {not_claimed & names}")


class Batches(unittest.TestCase):
    def test_sources_sharing_a_name_never_share_a_batch(self):
        names = {"a": {"x"}, "b": {"x"}, "c": {"y"}, "d": set(), "e": {"x", "y"}, "f": set()}
        batches = check.batches_of(list(names), 3, names.get)
        self.assertEqual(sorted(s for b in batches for s in b), sorted(names))
        for batch in batches:
            self.assertLessEqual(len(batch), 3)
            for i, first in enumerate(batch):
                for second in batch[i + 1:]:
                    self.assertFalse(names[first] & names[second], batch)

    def test_a_failing_batch_names_the_sources_that_fail_alone(self):
        # "bad" fails wherever it is; "p" and "q" only fail together (a clash of the batch).
        cases = [
            (["a", "bad", "c", "d", "e"], ["bad"]),
            (["p", "a", "b", "q", "c"], []),
            (["bad", "p", "q", "bad2", "a", "b", "c"], ["bad", "bad2"]),
            (["a", "b"], []),
        ]

        def compile_batch(batch):
            broken = [s for s in batch if s.startswith("bad")]
            clash = "p" in batch and "q" in batch
            return (1, "error: " + " ".join(broken)) if broken or clash else (0, "")

        for batch, expected in cases:
            with self.subTest(batch=batch), \
                    concurrent.futures.ThreadPoolExecutor(max_workers=4 * len(batch)) as pool:
                found = check.failing(batch, compile_batch, pool)
                self.assertEqual(sorted(s for s, _ in found), expected)
                for source, text in found:
                    self.assertIn(source, text)


if __name__ == "__main__":
    unittest.main()
