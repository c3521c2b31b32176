#include "domain/services/documents/doc_text_style.h"

#include "core/theme/app_fonts.h"

#include <QBuffer>
#include <QHash>
#include <QPdfWriter>
#include <memory>

namespace {
// Measures at 72 dots per inch, so one device unit is one point, exactly as the PDF is painted.
QPaintDevice &measuringDevice()
{
    static QBuffer sink;
    static std::unique_ptr<QPdfWriter> writer = [] {
        sink.open(QIODevice::WriteOnly);
        auto w = std::make_unique<QPdfWriter>(&sink);
        w->setResolution(72);
        return w;
    }();
    return *writer;
}

quint64 styleKey(const DocTextStyle &s)
{
    return (quint64(qRound64(s.size * 100)) << 3) | (s.heading ? 4 : 0) | (s.bold ? 2 : 0)
           | (s.italic ? 1 : 0);
}
} // namespace

QFont DocTextStyle::font(qreal scale) const
{
    AppFonts::load();
    QFont f(heading ? AppFonts::headingFamily() : AppFonts::bodyFamily());
    f.setPointSizeF(size / scale);
    // The shipped body face stops at 600 and the heading face at 700: ask for what exists so
    // nothing is emboldened synthetically.
    f.setWeight(bold ? (heading ? QFont::Bold : QFont::DemiBold)
                     : (heading ? QFont::DemiBold : QFont::Normal));
    f.setItalic(italic);
    f.setKerning(false);
    // Unshaped, unhinted text: every character extracts from the PDF and widths scale linearly.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferNoShaping | QFont::PreferOutline));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QFontMetricsF &DocTextStyle::metrics() const
{
    static QHash<quint64, std::shared_ptr<QFontMetricsF>> cache;
    const quint64 key = styleKey(*this);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, std::make_shared<QFontMetricsF>(font(), &measuringDevice()));
    return *it.value();
}
