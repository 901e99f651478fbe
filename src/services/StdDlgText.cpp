/*
 * Prepares texts for the standard dialog: it wraps message lines to a width measured by a caller's
 * callback, adds a shortcut line to the hints of buttons with known glyphs, and picks the result
 * that Escape gives from the three buttons. The functions share no state. WrapStdDlgLines calls
 * textWidth twice for each character, so its cost follows the callback's.
 */
#include "StdDlgText.h"

#include "StdDlg.h"
#include "StrUtils.h"
#include "ovUIL.h"

namespace {

// A glyph without a shortcut text gives 0, which StdDlgButtonHint takes as "leave the hint
// unchanged".
int shortcutTextId(int imageIndex) {
    switch (imageIndex) {
    case glyphCancel:
        return 1142;
    case glyphClose:
        return 1143;
    case glyphContinue:
        return 1144;
    case glyphNo:
        return 1145;
    case glyphOk:
        return 1146;
    case glyphRetry:
        return 1147;
    case glyphYes:
        return 1148;
    default:
        return 0;
    }
}

} // namespace

QStringList WrapStdDlgLines(const QStringList& msgLines, int wrapWidth,
                            const std::function<int(const QString&)>& textWidth) {
    QStringList memo;
    QString current;
    for (const QString& msgLine : msgLines) {
        QString line = msgLine;
        // CR LF is reduced to CR first so that it ends one line, not two.
        line.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
        for (const QChar c : line) {
            if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                memo << Framed(current);
                current.clear();
                continue;
            }
            current += c;
            // The line is cut once its width reaches the limit minus the width of the last
            // character. The cut may fall at any character, not only between words.
            if (textWidth(current) >= wrapWidth - textWidth(QString(c))) {
                memo << Framed(current);
                current.clear();
            }
        }
        // Each message entry ends its own line, even when that line is empty.
        memo << Framed(current);
        current.clear();
    }

    // Trim the whole text as one string: leading and trailing blanks and line breaks go.
    const QString whole = TrimControl(memo.join(QLatin1Char('\n')));
    QStringList result;
    if (!whole.isEmpty()) {
        result = whole.split(QLatin1Char('\n'));
    }
    // An empty line goes above and below the text. Trimming the joined text took the leading blank
    // off the first line; framing that line again restores the blank and gives it a second one at
    // the end when it is not also the last line.
    result.prepend(QString());
    if (result.size() > 1) {
        result[1] = Framed(result[1]);
    }
    result.append(QString());
    return result;
}

QString StdDlgButtonHint(int imageIndex, const QString& hint) {
    const int id = shortcutTextId(imageIndex);
    if (id == 0) {
        return hint;
    }
    return hint + QStringLiteral("\r\n") + UIT(id);
}

int StdDlgEscapeResult(const StdDlgButtonState& left, const StdDlgButtonState& middle,
                       const StdDlgButtonState& right) {
    // Right is tried first, then middle, then left. The first visible button whose result is not
    // mrYes answers Escape, so Escape never returns mrYes; with no such button the result is
    // mrCancel.
    for (const StdDlgButtonState* b : {&right, &middle, &left}) {
        if (b->visible && b->modalResult != mrYes) {
            return b->modalResult;
        }
    }
    return mrCancel;
}
