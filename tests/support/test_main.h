#pragma once

#include "core/app_resources.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

// Like QTEST_MAIN, with standard paths in test mode and the shipped resources available.
#define TOLVEX_TEST_MAIN(TestClass)                                                               \
    int main(int argc, char *argv[])                                                              \
    {                                                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                 \
        QApplication app(argc, argv);                                                             \
        QApplication::setApplicationName(QStringLiteral("TolvexIvrelTests"));                     \
        QApplication::setOrganizationName(QStringLiteral("TolvexIvrel"));                         \
        AppResources::init();                                                                     \
        TestClass tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }
