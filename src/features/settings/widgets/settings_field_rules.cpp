/*
 * Reads whole numbers and builds the checks for text fields, where a rule returns the error to
 * show or nullopt to accept. Reader and range rule both trim and use toInt, so they agree on what
 * counts as a number.
 */
#include "features/settings/widgets/settings_field_rules.h"

#include "core/utils/validators.h"

namespace SettingsFieldRules {

int wholeNumberOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

TextRule wholeNumberWithin(const QString &label, int minimum, std::optional<int> maximum)
{
    // Captures copies, so the rule outlives this call.
    return [label, minimum, maximum](const QString &text) -> std::optional<QString> {
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        if (maximum && (value < minimum || value > *maximum))
            return QStringLiteral("%1 must be between %2 and %3")
                .arg(label)
                .arg(minimum)
                .arg(*maximum);
        // The wording suits a minimum of 0; give any other minimum together with a maximum.
        if (value < minimum)
            return label + QStringLiteral(" cannot be negative");
        return std::nullopt;
    };
}

TextRule required(const QString &label)
{
    return [label](const QString &text) {
        return Validators::requiredField(text, label + QStringLiteral(" is required"));
    };
}

} // namespace SettingsFieldRules
