/*
 * Helpers for text, paths and dates used by the definition model. StoredText runs JoinLines and
 * then TrimControl, and AssignStoredText stores that result. The folder getters pass their answer
 * through withTrailingSlash. ModelToday and FormatDayNumber count days from the same day zero.
 * ModelToday uses the clock that setModelToday installs if there is one, and the system date
 * otherwise.
 */
#include "model/ModelUtils.h"

#include "services/StrUtils.h"
#include "services/ovUIL.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>
#include <cmath>

namespace modelutil {

// inBreak lets only the first break character of a run emit a blank. For example, "a\r\n\nb"
// becomes "a b".
QString JoinLines(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool inBreak = false;
    for (QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!inBreak) {
                out += QLatin1Char(' ');
            }
            inBreak = true;
        } else {
            out += c;
            inBreak = false;
        }
    }
    return out;
}

QString StoredText(const QString& text) {
    return TrimControl(JoinLines(text));
}

namespace {

// The holder lives in a function-local static, so it exists on first use. It stays empty until
// setModelToday fills it.
std::function<double()>& todayFunction() {
    static std::function<double()> today;
    return today;
}

// This date is day 0, so 1900-01-01 is day 2.
const QDate kDayZero(1899, 12, 30);

QString withTrailingSlash(const QString& folder) {
    // An empty (unknown) folder stays empty rather than becoming "/".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/'))) {
        return folder;
    }
    return folder + QLatin1Char('/');
}

} // namespace

QString UpperAZ(const QString& text) {
    return ::UpperCaseAZ(text);
}

bool SameTextAZ(const QString& a, const QString& b) {
    // Comparing lengths first skips the two upper-cased copies when the sizes differ.
    return a.size() == b.size() && UpperAZ(a) == UpperAZ(b);
}

void AssignStoredText(QString& field, const QString& value) {
    const QString stored = StoredText(value);
    if (field != stored) {
        field = stored;
    }
}

QString Latin1(const char* text) {
    return QString::fromLatin1(text);
}

QString StrLeft(const QString& text, int n) {
    if (n <= 0) {
        return QString();
    }
    if (text.size() <= n) {
        return text;
    }
    // Index n-1 is the last unit kept. If it is a high surrogate, the cut would split the pair.
    // For example, "ab" followed by an emoji at indices 2 and 3 with n = 3 gives "ab".
    if (text.at(n - 1).isHighSurrogate()) {
        --n;
    }
    return text.left(n);
}

QString ChangeFileExt(const QString& path, const QString& ext) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Only a dot after the last "/" belongs to the file name. "/a.b/c" has its dot at 2 and its
    // slash at 4, so ".txt" is appended to give "/a.b/c.txt".
    if (dot > slash) {
        return path.left(dot) + ext;
    }
    return path + ext;
}

QString CleanAbsolutePath(const QString& path) {
    // An empty path is returned as it is rather than being resolved to the current folder.
    if (path.isEmpty()) {
        return path;
    }
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path
                                                      : QDir::current().absoluteFilePath(path));
}

bool FileExistsChecked(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

bool FileIsReadOnly(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isWritable();
}

QString DesktopFolder() {
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
}

QString DocumentsFolder() {
    return withTrailingSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString ProgramFilesFolderNative() {
    return QString();
}

QString ProgramFilesFolderX86() {
    return QString();
}

double ModelToday() {
    if (todayFunction()) {
        // Any time of day is dropped: 45000.75 gives 45000.
        return std::floor(todayFunction()());
    }
    return static_cast<double>(kDayZero.daysTo(QDate::currentDate()));
}

void setModelToday(std::function<double()> today) {
    todayFunction() = std::move(today);
}

QString FormatDayNumber(double day) {
    // Flooring drops the fraction even for negative numbers: -0.5 becomes -1, which is 1899-12-29.
    const QDate date = kDayZero.addDays(static_cast<qint64>(std::floor(day)));
    // The C locale gives English month abbreviations whatever the user's locale is.
    return QLocale::c().toString(date, QStringLiteral("dd-MMM-yyyy"));
}

} // namespace modelutil
