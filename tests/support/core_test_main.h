#pragma once

#include "core/app_resources.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QTest>

// The mains of tests of code without widgets (core, domain, data, sync, the tools), which link
// the support library without widgets: like TOLVEX_TEST_MAIN, over a QCoreApplication, or over a
// QGuiApplication for code that lays out text or draws (faces, documents).
#define TOLVEX_TEST_MAIN_OVER(Application, TestClass)                                             \
    int main(int argc, char *argv[])                                                              \
    {                                                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                 \
        Application app(argc, argv);                                                              \
        Application::setApplicationName(QStringLiteral("TolvexIvrelTests"));                       \
        Application::setOrganizationName(QStringLiteral("TolvexIvrel"));                           \
        AppResources::init();                                                                     \
        TestClass tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                \
        return QTest::qExec(&tc, argc, argv);                                                     \
    }

#define TOLVEX_CORE_TEST_MAIN(TestClass) TOLVEX_TEST_MAIN_OVER(QCoreApplication, TestClass)
#define TOLVEX_GUI_TEST_MAIN(TestClass) TOLVEX_TEST_MAIN_OVER(QGuiApplication, TestClass)
