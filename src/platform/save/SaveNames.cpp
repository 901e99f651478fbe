/*
 * Builds the names a save gives the files beside its target and reads them back. Every temporary
 * name is the target's prefix, then the saving process's pid, a dash and eight lowercase hex
 * digits; owner records, archives, set-aside files and marks add a suffix to that name.
 * parseSaveName undoes the building: tempLength measures the temporary name inside an entry's
 * name, and whatever follows it decides the kind. A name that does not match a built form exactly
 * parses to a default SaveName.
 */
#include "SaveNames.h"

#include <QFile>

#include <algorithm>

namespace platform::savenames {

namespace {

const QByteArray kTempMark = QByteArrayLiteral(".krvsave-");
const QByteArray kAsideMark = QByteArrayLiteral(".aside-");
const QByteArray kAbsentMark = QByteArrayLiteral(".absent-");
const QByteArray kReplacedMark = QByteArrayLiteral(".replaced-");
const QByteArray kOwnerSuffix = QByteArrayLiteral(".owner");
const QByteArray kDraftSuffix = QByteArrayLiteral(".new");
constexpr int kRandomDigits = 8;
constexpr int kLibraryDigits = 6;

QString prefixOf(const QString& target) {
    return QLatin1Char('.') + target + QLatin1String(kTempMark);
}

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool isLetterOrDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of the temporary file's name ("PREFIX" PID "-" RANDOM) that name begins with, or 0.
// PID is written as a save writes it: decimal, no leading zero.
qsizetype tempLength(const QByteArray& name, const QByteArray& prefix) {
    if (!name.startsWith(prefix)) {
        return 0;
    }
    const qsizetype digits = prefix.size();
    qsizetype at = digits;
    // The pid is at most ten digits long, which is enough for any pid_t.
    while (at < name.size() && name.at(at) >= '0' && name.at(at) <= '9' && at - digits < 10) {
        ++at;
    }
    // The first check is evaluated before name.at(digits), so that index is read only when at
    // least one digit exists. A leading zero, a name that ends after the digits, or a missing dash
    // all mean no save made the name.
    if (at == digits || name.at(digits) == '0' || at >= name.size() || name.at(at) != '-') {
        return 0;
    }
    ++at;
    // Eight or more characters may follow the dash; anything after the eight hex digits is left
    // for parseSaveName to judge. Only lowercase hex is accepted, which is what tempName writes.
    if (name.size() - at < kRandomDigits ||
        !std::all_of(name.begin() + at, name.begin() + at + kRandomDigits, isHexDigit)) {
        return 0;
    }
    return at + kRandomDigits;
}

// Whether rest (what follows a temporary file's name) names what was made beside it: the save's
// owner record (or its draft), the archive, or the archive library's temporary file of it, which it
// renames into the archive.
bool isMadeBeside(const QByteArray& rest) {
    const QByteArray archive(kArchiveSuffix);
    if (rest == archive || rest == kOwnerSuffix || rest == kOwnerSuffix + kDraftSuffix) {
        return true;
    }
    // The library's temporary file is the archive name, a dot and exactly six letters or digits.
    return rest.startsWith(archive + '.') && rest.size() == archive.size() + 1 + kLibraryDigits &&
           std::all_of(rest.begin() + archive.size() + 1, rest.end(), isLetterOrDigit);
}

} // namespace

QString lockName(const QString& target) {
    return prefixOf(target) + QStringLiteral("lock");
}

QString tempName(const QString& target, pid_t pid, quint32 random) {
    return prefixOf(target) + QString::number(pid) + QLatin1Char('-') +
           QStringLiteral("%1").arg(random, kRandomDigits, 16, QLatin1Char('0'));
}

QString ownerName(const QString& temp) {
    return temp + QLatin1String(kOwnerSuffix);
}

QString ownerDraftName(const QString& temp) {
    return ownerName(temp) + QLatin1String(kDraftSuffix);
}

namespace {

QString randomSuffix(quint32 random) {
    return QStringLiteral(".%1").arg(random, kRandomDigits, 16, QLatin1Char('0'));
}

// The tag in what follows a mark: without the random suffix a save added, where there is one.
QString tagIn(const QByteArray& rest) {
    // For example, "data.0012abcd" gives "data". A rest shorter than nine characters, or one
    // without that dot and eight hex digits at its end, is returned whole.
    const qsizetype dot = rest.size() - kRandomDigits - 1;
    if (dot >= 0 && rest.at(dot) == '.' &&
        std::all_of(rest.begin() + dot + 1, rest.end(), isHexDigit)) {
        return QFile::decodeName(rest.left(dot));
    }
    return QFile::decodeName(rest);
}

} // namespace

QString asideName(const QString& temp, const QString& tag, quint32 random) {
    return temp + QLatin1String(kAsideMark) + tag + randomSuffix(random);
}

QString absentMarkName(const QString& temp, const QString& tag, quint32 random) {
    return temp + QLatin1String(kAbsentMark) + tag + randomSuffix(random);
}

QString replacedMarkName(const QString& temp, const QString& key) {
    return temp + QLatin1String(kReplacedMark) + key;
}

// The key is the modification time in nanoseconds, a dot, and the size. A modification time of 1 s
// plus 5 ns with a size of 10 gives "1000000005.10".
QString fileKey(const struct stat& info) {
    return QStringLiteral("%1.%2")
        .arg(qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec)
        .arg(qint64(info.st_size));
}

SaveName parseSaveName(const QByteArray& name, const QString& target) {
    const qsizetype length = tempLength(name, QFile::encodeName(prefixOf(target)));
    if (length == 0) {
        return {};
    }
    const QByteArray temp = name.left(length);
    const QByteArray rest = name.mid(length);
    // Nothing follows the temporary name, so the entry is the temporary file itself.
    if (rest.isEmpty()) {
        return {SaveName::Kind::Temp, temp, {}};
    }
    if (isMadeBeside(rest)) {
        return {SaveName::Kind::Made, temp, {}};
    }
    if (rest.startsWith(kAsideMark)) {
        return {SaveName::Kind::Aside, temp, tagIn(rest.mid(kAsideMark.size()))};
    }
    if (rest.startsWith(kReplacedMark)) {
        const QByteArray key = rest.mid(kReplacedMark.size());
        // Accepts only what fileKey can write: digits, the dot, and '-' for a negative time.
        if (!key.isEmpty() && key.size() <= 64 && std::all_of(key.begin(), key.end(), [](char c) {
                return (c >= '0' && c <= '9') || c == '.' || c == '-';
            })) {
            return {SaveName::Kind::Replaced, temp, QString::fromLatin1(key)};
        }
        // A replaced mark with a malformed key is rejected outright; the absent-mark check below
        // never sees it.
        return {};
    }
    if (rest.startsWith(kAbsentMark)) {
        return {SaveName::Kind::Absent, temp, tagIn(rest.mid(kAbsentMark.size()))};
    }
    return {};
}

} // namespace platform::savenames
