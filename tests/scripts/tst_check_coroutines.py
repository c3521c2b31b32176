#!/usr/bin/env python3
"""The coroutine checker: what it must catch and what it must let through."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_coroutines  # noqa: E402


def body(code):
    return "QCoro::Task<void> Owner::run(QString id, const Options &options, Item &item)\n{\n" + code + "\n}\n"


# (name, source, expected messages' key words in line order)
CAUGHT = [
    ("designated temporary in a call", body("co_await _bills.saveBill(bill.copyWith({ .status = s }));"), ["braced"]),
    ("braced list as an argument", body("const auto rows = co_await db.query(sql, { id });"), ["braced"]),
    ("braced options of a dialog", body("const auto d = co_await Dialog::show(this, {\n    .first = a,\n});"), ["braced"]),
    ("typed braced temporary", body("co_await save(Options { id });"), ["braced"]),
    ("co_await inside a braced temporary", body("co_return std::pair { co_await a, co_await b };"), ["braced"]),
    ("capturing lambda", body("co_await db.transaction([rows](Transaction &tx) { tx.run(rows); });"), ["lambda"]),
    ("capture of this", body("if (co_await ask([this] { return _x; }))\n    co_return;"), ["lambda"]),
    ("braced in an if condition", body("if (co_await exists({ id })) {\n    x();\n}"), ["braced"]),
    ("member by naming", body("co_return _items;"), ["member"]),
    ("member without underscore", "class Fake : public Repo {\npublic:\n    AppSettings stored;\n    QCoro::Task<AppSettings> getSettings() override { co_return stored; }\n};\n", ["member"]),
    ("this member", body("co_return this->items;"), ["member"]),
    ("dereference", body("co_return *pointer;"), ["pointer"]),
    ("arrow", body("co_return state->value;"), ["pointer"]),
    ("non-const reference parameter", body("co_return item;"), ["reference"]),
    ("non-const reference local", body("Item &chosen = items[0];\nco_return chosen;"), ["reference"]),
    ("loop over a member by reference", body("for (Bill &b : bills)\n    if (b.id == id)\n        co_return b;"), ["reference"]),
    ("raw then with an error handler", "void Model::start()\n{\n    load().then([] {}, [](const std::exception &) {});\n}\n", [".then("]),
    ("raw then on a pointer", "void Shell::out()\n{\n    _session->logout()\n        ->then([] {});\n}\n", [".then("]),
    ("empty catch-all", "void f()\n{\n    try {\n        g();\n    } catch (...) { }\n}\n", ["catch"]),
    ("empty catch-all over lines", "void f()\n{\n    try {\n        g();\n    } catch (...) {\n    }\n}\n", ["catch"]),
]

PASSED = [
    ("named value first", body("const Bill updated = bill.copyWith({ .status = s });\nco_await _bills.saveBill(updated);")),
    ("named lambda first", body("const auto writeAll = [rows](Transaction &tx) { tx.run(rows); };\nco_await db.transaction(writeAll);")),
    ("values one by one", body("const auto rows = co_await db.query(sql, id, status);")),
    ("non-capturing lambda", body("const auto r = co_await QtConcurrent::run([] {\n    return std::pair { 1, 2 };\n});")),
    ("braces in the next statement", body("co_await save(id);\nconst QList<int> list { 1, 2 };")),
    ("a block after an awaited condition", body("if (co_await exists(id)) {\n    const Foo f { 1 };\n}")),
    ("braces in a lambda body without captures", body("co_await run([](int x) { return Foo { x }; });")),
    ("subscript is no lambda", body("co_await save(list[index]);")),
    ("local by value", body("const AppSettings copy = _stored;\nco_return copy;")),
    ("local from an await", body("AppUpdateModel result;\nresult = co_await check();\nco_return result;")),
    ("structured binding", body("const auto [folder, error] = co_await make();\nco_return folder;")),
    ("parameter by value", body("co_return id;")),
    ("const reference parameter", body("co_return options;")),
    ("const reference loop variable", body("for (const Bill &b : bills)\n    if (b.id == id)\n        co_return b;")),
    ("temporaries and calls", body("co_return SqlRows::first<Bill>(rows);\nco_return fromRows(values);\nco_return std::nullopt;\nco_return true;\nco_return {};")),
    ("awaited return", body("co_return co_await other();")),
    ("a line that allows it", body("co_await f({ x }); // coroutine-check: allow")),
    ("a comment and a text", body("// co_await save({ id });\nconst QString s = \"co_await f({x}); co_return _y;\";")),
    ("the helper starts the work", "void Model::start()\n{\n    StartedTask::logFailures(load(), name);\n}\n"),
    ("a catch-all that says why", "void f()\n{\n    try {\n        g();\n    } catch (...) {\n        // The first failure is the one reported.\n    }\n}\n"),
    ("a catch-all that handles", "void f()\n{\n    try {\n        g();\n    } catch (...) {\n        log();\n    }\n}\n"),
    ("then in a text or a comment", "// task.then(x);\nconst char *s = \"x.then(y)\";\n"),
    ("a name that ends in then", "void f()\n{\n    x.thenWhat(1);\n    elseThen(2);\n}\n"),
]

# The product's start-and-forget rules hold under src/, outside the helpers that implement them.
RAW_THEN = "void f()\n{\n    task.then([] {});\n}\n"
WHERE = [
    ("src/features/units/unit_list_screen.cpp", True),
    ("src/core/services/sync/sync_service.cpp", True),
    ("src/core/errors/started_task.cpp", False),
    ("src/shared/actions/ui_action.cpp", False),
    ("tools/gallery/pages/billing_pages.cpp", False),
    ("tests/core/coroutines/coroutine_miscompile_probe.cpp", False),
    ("bench/database/bench_database.cpp", False),
]


class TestChecker(unittest.TestCase):
    def test_catches(self):
        for name, source, expected in CAUGHT:
            with self.subTest(name):
                findings = check_coroutines.check_text(source)
                self.assertTrue(findings, f"nothing found in: {source}")
                self.assertTrue(
                    any(expected[0] in message for _, message in findings),
                    f"{findings} does not mention {expected[0]}",
                )

    def test_passes(self):
        for name, source in PASSED:
            with self.subTest(name):
                self.assertEqual(check_coroutines.check_text(source), [], source)

    def test_product_rules_by_place(self):
        for path, refused in WHERE:
            with self.subTest(path):
                self.assertEqual(bool(check_coroutines.check_text(RAW_THEN, path)), refused)

    def test_reports_the_line(self):
        source = body("co_await a();\n\nco_await b({ x });")
        self.assertEqual([line for line, _ in check_coroutines.check_text(source)], [5])

    def test_the_tree_passes(self):
        root = os.environ.get("TOLVEX_SOURCE_DIR")
        if not root:
            self.skipTest("TOLVEX_SOURCE_DIR not set")
        roots = [os.path.join(root, r) for r in check_coroutines.DEFAULT_ROOTS]
        findings = []
        for path in check_coroutines.source_files(roots):
            relative = os.path.relpath(path, root).replace(os.sep, "/")
            with open(path, encoding="utf-8") as f:
                text = f.read()
            findings += [(path, line, m) for line, m in check_coroutines.check_text(text, relative)]
        self.assertEqual(findings, [])


if __name__ == "__main__":
    unittest.main()
