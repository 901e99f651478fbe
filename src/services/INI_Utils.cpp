/*
 * Holds an INI text in memory as a vector of sections, each keeping its keys in the order first
 * written, plus hashes from the name with a..z upper-cased to the vector position, so lookups
 * ignore that case while the stored name keeps its spelling. Text comes in through SetText, which
 * LoadFromBytes and the file constructor feed, and goes out through GetText, ToBytes and
 * UpdateFile. Reads find sections through FindSection and writes through SectionForWrite. Values
 * are kept in their written form: WriteString adds quotes where trimming on reading would alter a
 * value, and ReadString takes them off with Unmarked.
 */
#include "INI_Utils.h"

#include "TextCodec.h"
#include "ovUIL.h"
#include "platform/Exception.h"
#include "platform/FileAccess.h"
#include "platform/save/FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

// Names compare ignoring the case of a..z only.
QString NameKey(const QString& name) {
    QString key = name;
    for (QChar& c : key) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) {
            // Subtracting 32 maps 'a'..'z' onto 'A'..'Z'; every other character, including letters
            // outside a..z, stays as it is, so two names that differ only in such a letter's case
            // are two names.
            c = QChar(c.unicode() - 32);
        }
    }
    return key;
}

// Returns 0..15 for one hexadecimal digit of either case and -1 for any other character, which
// ParseInteger treats as a failed number.
int HexDigit(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        return c.unicode() - '0';
    }
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) {
        return c.unicode() - 'a' + 10;
    }
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) {
        return c.unicode() - 'A' + 10;
    }
    return -1;
}

// Whether the reading of a line would drop the character at the value's start or end.
bool TrimmedOnReading(QChar c) {
    // The blank and every character below it count; Marked uses this same set to decide when a
    // value needs quotes.
    return c.unicode() <= 32;
}

// Whether a stored value is a value in quotes that would not read back without them: one that
// starts or ends with a character reading drops, or one that is itself so marked. A value marked
// twice or more is peeled a pair of quotes at a time, each look at its two ends alone.
bool IsMarked(QStringView stored) {
    // Example: the stored text "\" a\"" peels to " a", whose first character is a blank, so it is
    // marked; "\"\"a\"\"" peels to "\"a\"", whose ends are quotes, then to "a", which has no such
    // end, so it is not marked.
    while (stored.size() >= 2 && stored.front() == QLatin1Char('"') &&
           stored.back() == QLatin1Char('"')) {
        stored = stored.mid(1, stored.size() - 2);
        // An empty inside (the stored text is two quotes alone) is not marked, so two quotes read
        // back as two quotes.
        if (!stored.isEmpty() &&
            (TrimmedOnReading(stored.front()) || TrimmedOnReading(stored.back()))) {
            return true;
        }
    }
    return false;
}

// The text stored for a value: the value itself, in quotes where reading would not give it back
// as it is (a sheet named "Task_Table1 ", a password that starts with a blank).
QString Marked(const QString& value) {
    // Empty values and values that read back unchanged are stored bare. A value such as "\" x\""
    // already counts as marked, so it gets another pair and reading takes off only the outer one.
    if (value.isEmpty() ||
        !(TrimmedOnReading(value.front()) || TrimmedOnReading(value.back()) || IsMarked(value))) {
        return value;
    }
    return QLatin1Char('"') + value + QLatin1Char('"');
}

QString Unmarked(const QString& stored) {
    // Only one pair is removed, the pair that Marked adds.
    return IsMarked(stored) ? stored.mid(1, stored.size() - 2) : stored;
}

} // namespace

TIniDocument::TIniDocument(const QString& fileName) : FileName(fileName) {
    const platform::KindAnswer kind = platform::fileAccess().fileKind(fileName);
    // Only a definite Missing answer gives an empty document; a failed kind query still goes on to
    // the read, so the read reports the problem.
    if (!kind.failed() && kind.kind == platform::FileKind::Missing) {
        return;
    }
    LoadFromBytes(platform::readRegularFile(fileName, MaxFileBytes));
}

bool TIniDocument::ParseInteger(const QString& text, int& value) {
    QString s = text;
    // "0x" and "0X" are rewritten to "$" so one hexadecimal path serves all three spellings. The
    // test runs before blanks and sign are skipped, so " 0x10" and "-0x10" are not rewritten and
    // fail as non-digits; a bare "0x" (size 2) also fails.
    if (s.size() > 2 && s.at(0) == QLatin1Char('0') &&
        (s.at(1) == QLatin1Char('x') || s.at(1) == QLatin1Char('X'))) {
        s = QLatin1Char('$') + s.mid(2);
    }
    qsizetype i = 0;
    // Only leading blanks are skipped; a trailing blank makes the text fail.
    while (i < s.size() && s.at(i) == QLatin1Char(' ')) {
        ++i;
    }
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i < s.size() && s.at(i) == QLatin1Char('$')) {
        ++i;
        if (i >= s.size()) {
            return false;
        }
        quint64 v = 0;
        for (; i < s.size(); ++i) {
            const int d = HexDigit(s.at(i));
            if (d < 0) {
                return false;
            }
            v = v * 16 + static_cast<quint64>(d);
            // Checking after each digit keeps v within 32 bits plus one digit, so leading zeros
            // are accepted but "$100000000" fails.
            if (v > 0xFFFFFFFFull) {
                return false;
            }
        }
        // Hexadecimal covers the full 32 bits: $FFFFFFFF is -1.
        const auto bits = static_cast<quint32>(v);
        // Negation wraps in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, which becomes -1.
        value = static_cast<qint32>(negative ? 0u - bits : bits);
        return true;
    }
    if (i >= s.size()) {
        return false;
    }
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        v = v * 10 + (c.unicode() - '0');
        // 2147483648 is let through so that "-2147483648" can be negated below.
        if (v > 2147483648LL) {
            return false;
        }
    }
    if (negative) {
        v = -v;
    }
    // Example: "2147483648" reaches this test unchanged and fails, while "-2147483648" has become
    // -2147483648 and passes.
    if (v > 2147483647LL) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

QString TIniDocument::WithoutLineBreaks(const QString& text) {
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString result;
    result.reserve(text.size());
    // inBreak merges a whole run, so "a\r\n\r\nb" gives "a b". A trailing break still leaves a
    // trailing blank, which Marked then puts in quotes.
    bool inBreak = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (!inBreak) {
                result += QLatin1Char(' ');
            }
            inBreak = true;
        } else {
            result += c;
            inBreak = false;
        }
    }
    return result;
}

const TIniDocument::Section* TIniDocument::FindSection(const QString& section) const {
    const auto it = Index.constFind(NameKey(section));
    // The section is held through a unique_ptr, so its address stays the same while Sections grows
    // and returned pointers and references stay valid.
    return it == Index.constEnd() ? nullptr : Sections[static_cast<size_t>(it.value())].get();
}

TIniDocument::Section& TIniDocument::SectionForWrite(const QString& section) {
    const QString name = WithoutLineBreaks(section);
    const QString key = NameKey(name);
    const auto it = Index.constFind(key);
    if (it != Index.constEnd()) {
        return *Sections[static_cast<size_t>(it.value())];
    }
    auto created = std::make_unique<Section>();
    created->Name = name;
    // The position stored is the one the new Section takes in the push_back below.
    Index.insert(key, static_cast<int>(Sections.size()));
    Sections.push_back(std::move(created));
    return *Sections.back();
}

bool TIniDocument::SectionExists(const QString& section) const {
    return FindSection(section) != nullptr;
}

bool TIniDocument::ValueExists(const QString& section, const QString& key) const {
    const Section* s = FindSection(section);
    return s != nullptr && s->Index.contains(NameKey(key));
}

QString TIniDocument::ReadString(const QString& section, const QString& key,
                                 const QString& def) const {
    const Section* s = FindSection(section);
    if (s == nullptr) {
        return def;
    }
    const auto it = s->Index.constFind(NameKey(key));
    return it == s->Index.constEnd() ? def
                                     : Unmarked(s->Keys[static_cast<size_t>(it.value())].second);
}

int TIniDocument::ReadInteger(const QString& section, const QString& key, int def) const {
    int value = 0;
    // An absent key reads as empty text, which ParseInteger rejects, so a missing value and a
    // malformed value both give def.
    return ParseInteger(ReadString(section, key, QString()), value) ? value : def;
}

bool TIniDocument::ReadBool(const QString& section, const QString& key, bool def) const {
    // def is passed as 1 or 0, so a missing or non-integer value gives def back; "2" or "-1" read
    // as true.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void TIniDocument::WriteString(const QString& section, const QString& key, const QString& value) {
    Section& s = SectionForWrite(section);
    const QString name = WithoutLineBreaks(key);
    const QString k = NameKey(name);
    // Line breaks are replaced before marking, so a value ending in a break ends in a blank and is
    // then quoted.
    const QString v = Marked(WithoutLineBreaks(value));
    const auto it = s.Index.constFind(k);
    // An existing key keeps its first spelling and its position; only the value is replaced.
    if (it != s.Index.constEnd()) {
        s.Keys[static_cast<size_t>(it.value())].second = v;
        return;
    }
    s.Index.insert(k, static_cast<int>(s.Keys.size()));
    s.Keys.emplace_back(name, v);
}

void TIniDocument::WriteInteger(const QString& section, const QString& key, int value) {
    WriteString(section, key, QString::number(value));
}

void TIniDocument::WriteBool(const QString& section, const QString& key, bool value) {
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList TIniDocument::SectionNames() const {
    QStringList names;
    names.reserve(static_cast<qsizetype>(Sections.size()));
    for (const auto& s : Sections) {
        names << s->Name;
    }
    return names;
}

void TIniDocument::SetText(const QString& text) {
    Sections.clear();
    Index.clear();
    Section* current = nullptr;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // start <= n also handles the empty piece after a final break, and an empty text; both are
    // skipped as empty lines.
    while (start <= n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n')) {
            ++end;
        }
        const QString line = TrimControl(text.mid(start, end - start));
        // CR LF is taken as one break; a lone CR or LF ends the line by itself.
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n &&
            text.at(end + 1) == QLatin1Char('\n')) {
            ++end;
        }
        start = end + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = TrimControl(line.mid(1, line.size() - 2));
            // A repeated section is ignored: the first one wins.
            current = Index.contains(NameKey(name)) ? nullptr : &SectionForWrite(name);
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before the first section and lines without '=' are dropped.
        if (current == nullptr || eq < 0) {
            continue;
        }
        const QString key = TrimControl(line.left(eq));
        const QString k = NameKey(key);
        if (current->Index.contains(k)) {
            continue; // the first key wins
        }
        current->Index.insert(k, static_cast<int>(current->Keys.size()));
        // The value is stored trimmed but with any marking quotes, and ReadString removes them on
        // each read.
        current->Keys.emplace_back(key, TrimControl(line.mid(eq + 1)));
    }
}

QString TIniDocument::GetText() const {
    QString text;
    for (const auto& s : Sections) {
        // Values are written out in their stored form, marking quotes included, and every section
        // is followed by an empty line.
        text += QLatin1Char('[') + s->Name + QStringLiteral("]\r\n");
        for (const auto& [key, value] : s->Keys) {
            text += key + QLatin1Char('=') + value + QStringLiteral("\r\n");
        }
        text += QStringLiteral("\r\n");
    }
    return text;
}

void TIniDocument::LoadFromBytes(const QByteArray& bytes) {
    // SetText clears all earlier sections before reading the decoded text.
    SetText(textcodec::DecodeText(bytes));
}

QByteArray TIniDocument::ToBytes() const {
    return textcodec::EncodeText(GetText());
}

void TIniDocument::UpdateFile() const {
    (void)platform::replaceFileContents(FileName, ToBytes());
}
