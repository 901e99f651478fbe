/*
 * Implements 1-based string helpers on QString's 0-based left, mid, right and indexOf. Positions
 * and counts are clamped so that input out of range gives empty text or 0 instead of an error.
 */
#include "StrUtils.h"

QString StrLeft(const QString& text, int n) {
    return n <= 0 ? QString() : text.left(n);
}

QString StrMid(const QString& text, int p, int n) {
    const int start = p < 1 ? 1 : p;
    if (start > text.size() || n < 0) {
        return {};
    }
    // A p below 1 counts as 1, so StrMid("abc", 0, 2) is "ab".
    return n == 0 ? text.mid(start - 1) : text.mid(start - 1, n);
}

QString StrRight(const QString& text, int n) {
    return n <= 0 ? QString() : text.right(n);
}

int PosFrom(int p, const QString& text, const QString& sub) {
    const int start = p < 1 ? 1 : p;
    if (sub.isEmpty() || start > text.size()) {
        return 0;
    }
    const qsizetype found = text.indexOf(sub, start - 1);
    // The result counts from start: PosFrom(3, "abcabc", "c") finds index 2 and returns 2 - 2 + 1
    // = 1.
    return found < 0 ? 0 : static_cast<int>(found - (start - 1) + 1);
}

QString UpperCaseAZ(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            c = QChar(c.unicode() - 32);
        }
    }
    return result;
}

QString LineFeedsToSpaces(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

int StrToIntOrZero(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const int value = t.toInt(&ok, 10);
    return ok ? value : 0;
}

bool IsOutOfRange(int value, int low, int high) {
    return value < low || value > high;
}

QString Framed(const QString& text) {
    return QLatin1Char(' ') + text + QLatin1Char(' ');
}
