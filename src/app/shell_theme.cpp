#include "app/shell_theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace {
bool darkApplied = false;

QPalette paletteFor(bool dark)
{
    // Slate neutrals with the brand blue as the primary colour.
    QPalette palette;
    const QColor primary = dark ? QColor(0x60, 0x85, 0xF7) : QColor(0x3B, 0x66, 0xF5);
    const QColor page = dark ? QColor(0x0F, 0x17, 0x2A) : QColor(0xF4, 0xF6, 0xFB);
    const QColor surface = dark ? QColor(0x16, 0x22, 0x36) : QColor(Qt::white);
    const QColor text = dark ? QColor(0xF1, 0xF5, 0xF9) : QColor(0x0F, 0x17, 0x2A);
    const QColor muted = dark ? QColor(0x94, 0xA3, 0xB8) : QColor(0x64, 0x74, 0x8B);
    const QColor divider = dark ? QColor(0x25, 0x34, 0x4B) : QColor(0xE2, 0xE8, 0xF0);
    palette.setColor(QPalette::Window, page);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface);
    palette.setColor(QPalette::AlternateBase, page);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::Highlight, primary);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, muted);
    palette.setColor(QPalette::Mid, divider);
    palette.setColor(QPalette::Midlight, divider);
    palette.setColor(QPalette::Dark, divider.darker(120));
    palette.setColor(
        QPalette::ToolTipBase, dark ? QColor(0x1E, 0x29, 0x3B) : QColor(0x1E, 0x29, 0x3B));
    palette.setColor(QPalette::ToolTipText, Qt::white);
    palette.setColor(QPalette::Link, primary);
    palette.setColor(QPalette::Disabled, QPalette::Text, muted);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    return palette;
}
} // namespace

namespace ShellTheme {

void apply(bool dark)
{
    darkApplied = dark;
    static const bool styled = [] {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        return true;
    }();
    Q_UNUSED(styled);
    QApplication::setPalette(paletteFor(dark));
}

bool isDarkApplied()
{
    return darkApplied;
}

} // namespace ShellTheme
