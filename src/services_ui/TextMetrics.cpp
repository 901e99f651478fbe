/*
 * Measures text through a replaceable TextMeasurer kept in a function-local static: textMeasurer
 * creates the Qt one on first use, and setTextMeasurer swaps in another and hands back the
 * previous one. The helpers all go through it: reading the icon-title font and its dialogue
 * metrics, the width a window caption needs, and shortening texts and paths with "..." to a pixel
 * width.
 */
#include "TextMetrics.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>

namespace {

const QString kEllipsis = QStringLiteral("...");

class QtTextMeasurer : public TextMeasurer {
public:
    bool iconTitleFont(QFont& font) const override {
        // Without a GUI application no font can be read: false leaves callers with their own font
        // and MeasureIconTitleFont with its defaults.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
            return false;
        }
        font = QApplication::font();
        return true;
    }
    QFont captionFont() const override {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
            return QFont();
        }
        return QFontDatabase::systemFont(QFontDatabase::TitleFont);
    }
    int textHeight(const QFont& font, const QString&) const override {
        return QFontMetrics(font).height();
    }
    int textWidth(const QFont& font, const QString& text) const override {
        return QFontMetrics(font).horizontalAdvance(text);
    }
    int metric(Metric metric) const override {
        // A style exists only under a widgets application; otherwise the fixed widths 16, 16 and
        // 18 are used.
        QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
                            ? QApplication::style()
                            : nullptr;
        switch (metric) {
        case Metric::SmallIconWidth:
            return style != nullptr ? style->pixelMetric(QStyle::PM_SmallIconSize) : 16;
        case Metric::SmallCaptionButtonWidth:
            return style != nullptr ? style->pixelMetric(QStyle::PM_TitleBarButtonIconSize) : 16;
        case Metric::CaptionButtonWidth:
            return style != nullptr ? style->pixelMetric(QStyle::PM_TitleBarButtonSize) : 18;
        }
        // Reached only for a value outside the three listed ones.
        return 0;
    }
};

std::unique_ptr<TextMeasurer>& currentTextMeasurer() {
    static std::unique_ptr<TextMeasurer> measurer;
    return measurer;
}

} // namespace

const TextMeasurer& textMeasurer() {
    auto& measurer = currentTextMeasurer();
    // Made lazily, so a test can install its own measurer before the first use.
    if (!measurer) {
        measurer = std::make_unique<QtTextMeasurer>();
    }
    return *measurer;
}

// Passing null makes the next textMeasurer call create a new Qt measurer.
std::unique_ptr<TextMeasurer> setTextMeasurer(std::unique_ptr<TextMeasurer> measurer) {
    auto previous = std::move(currentTextMeasurer());
    currentTextMeasurer() = std::move(measurer);
    return previous;
}

void ApplyIconTitleFont(QFont& font) {
    QFont iconFont;
    if (textMeasurer().iconTitleFont(iconFont)) {
        font = iconFont;
    }
}

TDialogFontSize MeasureIconTitleFont() {
    TDialogFontSize size;
    QFont font;
    if (!textMeasurer().iconTitleFont(font)) {
        return size;
    }
    const TextMeasurer& m = textMeasurer();
    size.textHeight = m.textHeight(font, QStringLiteral("gH"));
    const int letters =
        m.textWidth(font, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // letters covers 52 letters, so letters/26 is about two characters wide; adding 1 and halving
    // rounds to nearest: 312 gives 12 and then 6, 338 gives 13 and then 7.
    size.avgCharWidth = (letters / 26 + 1) / 2;
    return size;
}

int CaptionTextWidth(const QString& text, bool withCaptionButtons, bool withIcon) {
    const TextMeasurer& m = textMeasurer();
    int width = m.textWidth(m.captionFont(), text);
    width +=
        withCaptionButtons ? 2 * m.metric(TextMeasurer::Metric::SmallCaptionButtonWidth) + 6 : 4;
    if (withIcon) {
        width += m.metric(TextMeasurer::Metric::SmallIconWidth) +
                 m.metric(TextMeasurer::Metric::CaptionButtonWidth) + 6;
    }
    return width;
}

QString EllipsifyText(const QString& text, const QFont& font, int width) {
    const TextMeasurer& m = textMeasurer();
    if (m.textWidth(font, text) <= width) {
        return text;
    }
    // Drop whole words from the end while the rest and the ellipsis do not fit; a first word
    // that alone is too wide is cut character by character.
    QString kept = text;
    while (!kept.isEmpty()) {
        const qsizetype space = kept.lastIndexOf(QLatin1Char(' '));
        // No space, or only a leading one at index 0: no word can be dropped, so cutting goes on
        // character by character.
        if (space <= 0) {
            break;
        }
        // trimmed removes the spaces left before the cut, so the ellipsis follows the last word
        // directly.
        kept = kept.left(space).trimmed();
        if (m.textWidth(font, kept + kEllipsis) <= width) {
            return kept + kEllipsis;
        }
    }
    // May chop everything, returning "..." alone even if that is still too wide.
    while (!kept.isEmpty() && m.textWidth(font, kept + kEllipsis) > width) {
        kept.chop(1);
    }
    return kept + kEllipsis;
}

QString EllipsifyPath(const QString& path, const QFont& font, int width) {
    const TextMeasurer& m = textMeasurer();
    if (m.textWidth(font, path) <= width) {
        return path;
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Without a slash there is no file name to keep, so the path is shortened like plain text.
    if (slash < 0) {
        return EllipsifyText(path, font, width);
    }
    const QString fileName = path.mid(slash); // with its leading "/"
    QString folder = path.left(slash);
    // Characters are cut from the end of the folder: "/home/user/docs/file.txt" may become
    // "/home/us.../file.txt", and with the folder emptied only "..." and the file name are left.
    while (!folder.isEmpty() && m.textWidth(font, folder + kEllipsis + fileName) > width) {
        folder.chop(1);
    }
    return folder + kEllipsis + fileName;
}
