// Keyboard focus as Tab leaves it: one frame on a text field, a ring on every other control.
#include "gallery_registry.h"

#include "shared/components/app_button.h"
#include "shared/forms/app_text_field.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum class Focused { field, button, outlined };

void focusPage(QWidget *host, Focused focused)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(18);
    auto *field = new AppTextField(
        { .label = QStringLiteral("Full Name *"), .hint = QStringLiteral("Enter your name") },
        host);
    column->addWidget(field);
    auto *row = new QHBoxLayout;
    auto *save = AppButton::filled(QStringLiteral("Save"), QStringLiteral("save"), host);
    auto *cancel = AppButton::outlined(QStringLiteral("Cancel"), QString(), host);
    row->addWidget(save);
    row->addWidget(cancel);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    // Once the window is shown: focus moved by the keyboard draws what a user sees after Tab.
    QTimer::singleShot(0, host, [=] {
        host->activateWindow();
        QWidget *target = focused == Focused::field ? static_cast<QWidget *>(field->editor())
            : focused == Focused::button            ? static_cast<QWidget *>(save)
                                                    : static_cast<QWidget *>(cancel);
        target->setFocus(Qt::TabFocusReason);
    });
}

} // namespace

GALLERY_PAGE(focusField,
    { QStringLiteral("kit_focus_field"),
        [](QWidget *host, const GalleryContext &) { focusPage(host, Focused::field); }, 220, 120 })
GALLERY_PAGE(focusButton,
    { QStringLiteral("kit_focus_button"),
        [](QWidget *host, const GalleryContext &) { focusPage(host, Focused::button); }, 220, 120 })
GALLERY_PAGE(focusOutlined,
    { QStringLiteral("kit_focus_outlined"),
        [](QWidget *host, const GalleryContext &) { focusPage(host, Focused::outlined); }, 220,
        120 })
