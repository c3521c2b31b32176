#!/usr/bin/env python3
"""The layer checker: which includes it refuses and which it lets through."""

import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_layers  # noqa: E402

WIDGETS = check_layers.widget_headers()

# (name, file under src/, include line, word the message must hold)
CAUGHT = [
    ("feature reaching the app", "features/units/unit_list_screen.cpp",
     '#include "app/app_services.h"', "features includes app"),
    ("kit reaching a feature", "shared/components/app_card.cpp",
     '#include "features/units/unit_card.h"', "kit includes features"),
    ("kit reaching the data", "navigation/app_sidebar.cpp",
     '#include "data/database/app_database.h"', "kit includes data"),
    ("feature reaching the database", "features/settings/settings_view_model.cpp",
     '#include "data/database/app_database.h"', "features includes data"),
    ("feature reaching a repository", "features/units/unit_list_screen.cpp",
     '#include "data/repositories/sqlite_unit_repository.h"', "features includes data"),
    ("core reaching the domain", "core/utils/validators.cpp",
     '#include "domain/entities/unit.h"', "core includes domain"),
    ("core reaching sync", "core/errors/failure.cpp",
     '#include "core/services/sync/sync_service.h"', "core includes sync"),
    ("domain reaching the data", "domain/services/billing_engine.cpp",
     '#include "data/database/app_database.h"', "domain includes data"),
    ("data reaching sync", "data/repositories/sql_rows.cpp",
     '#include "core/services/sync/sync_tables.h"', "data includes sync"),
    ("sync reaching the kit", "core/services/sync/sync_service.cpp",
     '#include "shared/view_models/view_model.h"', "sync includes kit"),
    ("module path of a widget in core", "core/theme/app_theme.cpp",
     "#include <QtWidgets/QLabel>", "widget header"),
    ("bare widget class in core", "core/theme/app_theme.cpp",
     "#include <QWidget>", "widget header"),
    ("file-name spelling of a widget header", "core/theme/app_theme.h",
     "#include <qlabel.h>", "widget header"),
    ("print support in the domain", "domain/services/report_engine.cpp",
     "#include <QtPrintSupport/QPrinter>", "widget header"),
    ("bare printer class in the data", "data/services/remote_api_service.cpp",
     "#include <QPrinter>", "widget header"),
    ("widgets in sync", "core/services/sync/sync_scheduler.cpp",
     "#include <QApplication>", "widget header"),
    ("spaces in the directive", "core/utils/validators.cpp",
     '#  include   "features/units/unit_card.h"', "core includes features"),
    ("a relative include climbing into a feature", "core/utils/validators.h",
     '#include "../../features/units/unit_card.h"', "core includes features"),
    ("a relative include climbing into the app", "features/units/unit_list_screen.cpp",
     '#include "../../app/app_services.h"', "features includes app"),
]

PASSED = [
    ("a layer inside itself", "features/units/unit_list_screen.cpp",
     '#include "features/units/unit_card.h"'),
    ("a feature through the kit", "features/units/unit_list_screen.cpp",
     '#include "shared/context/app_context.h"'),
    ("a feature and sync", "features/settings/settings_screen.cpp",
     '#include "core/services/sync/sync_service.h"'),
    ("the remote account service", "features/auth/mock_auth_provider.h",
     '#include "data/services/remote_api_service.h"'),
    ("the app reaches everything", "app/app_services.h",
     '#include "data/repositories/sqlite_unit_repository.h"'),
    ("main is the app", "main.cpp", '#include "features/auth/mock_auth_provider.h"'),
    ("sync above the data", "core/services/sync/sync_service.cpp",
     '#include "data/database/app_database.h"'),
    ("data over the domain", "data/repositories/sql_rows.cpp",
     '#include "domain/entities/record_map.h"'),
    ("gui in core", "core/theme/app_theme.cpp", "#include <QPainter>"),
    ("a widget header in the kit", "shared/components/app_card.cpp", "#include <QtWidgets/QLabel>"),
    ("a widget header in a feature", "features/units/unit_card.cpp", "#include <QLabel>"),
    ("a generated file", "core/theme/app_theme.cpp", '#include "app_theme.moc"'),
    ("a commented-out include is no include", "core/utils/validators.cpp",
     '// #include "features/units/unit_card.h"'),
    ("a relative include inside the layer", "core/utils/validators.cpp",
     '#include "../errors/failure.h"'),
    ("a bare name beside the file", "features/units/unit_list_screen.cpp",
     '#include "unit_card.h"'),
    ("a relative include out of the tree", "core/utils/validators.cpp",
     '#include "../../../tests/support/run_sync.h"'),
]

# The files of the tree the cases name: every include given from src/, and the files the
# relative ones reach.
TREE = {line.split('"')[1] for _, _, line, *_ in CAUGHT + PASSED
        if '"' in line and not line.split('"')[1].startswith(".") and "/" in line.split('"')[1]}
TREE |= {"features/units/unit_card.h", "core/errors/failure.h"}


def exists(target):
    return target in TREE


class TestLayerChecker(unittest.TestCase):
    def test_catches(self):
        for name, path, line, expected in CAUGHT:
            with self.subTest(name):
                findings = check_layers.check_text(path, "#pragma once\n" + line + "\n", WIDGETS,
                                                   exists)
                self.assertEqual([n for n, _ in findings], [2], f"{path}: {line}")
                self.assertIn(expected, findings[0][1])

    def test_passes(self):
        for name, path, line in PASSED:
            with self.subTest(name):
                self.assertEqual(check_layers.check_text(path, line + "\n", WIDGETS, exists), [],
                                 f"{path}: {line}")

    def test_every_layer_has_its_rules(self):
        layers = {layer for _, layer in check_layers.LAYERS}
        self.assertEqual(layers, set(check_layers.ALLOWED))
        for layer, allowed in check_layers.ALLOWED.items():
            self.assertLessEqual(allowed, layers, layer)

    def test_no_two_layers_include_each_other(self):
        for layer, allowed in check_layers.ALLOWED.items():
            for other in allowed:
                self.assertNotIn(layer, check_layers.ALLOWED[other], f"{layer} <-> {other}")

    def test_the_tree_passes(self):
        root = os.environ.get("TOLVEX_SOURCE_DIR")
        if not root:
            self.skipTest("TOLVEX_SOURCE_DIR not set")
        self.assertEqual(check_layers.check_tree(root), [])


if __name__ == "__main__":
    unittest.main()
