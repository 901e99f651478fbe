/*
 * Builds the keys by which sheet names compare regardless of case and normalization, and an index
 * that finds sheets by name. ASCII names take a path that lowers only A..Z, which gives the same
 * key the full fold would. Any other name goes through NFD, case folding and NFD again.
 * sameSheetName tries exact equality, then the ASCII fold, and builds both keys only when neither
 * settles it. SheetNameIndex keeps each key's first sheet, and records exact names only once a key
 * is shared.
 */
#include "workbook/SheetName.h"

#include <algorithm>

namespace workbook {

namespace {

// Most names are ASCII, whose key is the name with A..Z in lower case: they are keyed and
// compared without being decoded or normalized.
bool isAscii(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < 0x80; });
}

template <typename Char> Char asciiFolded(Char c) {
    // Only A..Z change; it is applied only to text that isAscii accepted, so no multi-byte
    // character is touched.
    return c >= Char('A') && c <= Char('Z') ? Char(c + ('a' - 'A')) : c;
}

template <typename Text> bool sameAsciiFolded(const Text& a, const Text& b) {
    // Sizes are checked first, so std::equal never reads past the end of b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](auto x, auto y) {
               return asciiFolded(x) == asciiFolded(y);
           });
}

} // namespace

QString sheetNameKey(QStringView name) {
    if (isAscii(name)) {
        QString key = name.toString();
        for (QChar& c : key) {
            c = asciiFolded(c.unicode());
        }
        return key;
    }
    // Unicode's canonical caseless match: a folded character may decompose in turn.
    return name.toString()
        .normalized(QString::NormalizationForm_D)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_D);
}

std::string sheetNameKey(std::string_view name) {
    if (isAscii(name)) {
        std::string key(name);
        std::transform(key.begin(), key.end(), key.begin(), asciiFolded<char>);
        return key;
    }
    // Non-ASCII UTF-8 goes through the QString key and back, so both overloads give one key for
    // one name.
    return sheetNameKey(QString::fromUtf8(name.data(), qsizetype(name.size()))).toStdString();
}

bool sameSheetName(QStringView a, QStringView b) {
    if (a == b) {
        return true;
    }
    // Both names must be ASCII: a non-ASCII name, such as one holding the Kelvin sign, folds to
    // ASCII letters only through the full key.
    if (isAscii(a) && isAscii(b)) {
        return sameAsciiFolded(std::u16string_view(a.utf16(), size_t(a.size())),
                               std::u16string_view(b.utf16(), size_t(b.size())));
    }
    return sheetNameKey(a) == sheetNameKey(b);
}

bool sameSheetName(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (isAscii(a) && isAscii(b)) {
        return sameAsciiFolded(a, b);
    }
    return sheetNameKey(a) == sheetNameKey(b);
}

void SheetNameIndex::add(const QString& name, QString key) {
    // Example: adding "Data" (sheet 0) then "DATA" (sheet 1) leaves key "data" at first 0, now
    // shared, and records Data to 0 and DATA to 1; emplace keeps the earlier sheet for a repeated
    // exact name.
    const auto [found, added] = byKey_.try_emplace(std::move(key), Sheets{size_, name, false});
    if (!added) {
        Sheets& sheets = found->second;
        if (!sheets.shared) {
            sheets.shared = true;
            byExactName_.emplace(sheets.firstName, sheets.first);
        }
        byExactName_.emplace(name, size_);
    }
    ++size_;
}

std::optional<int> SheetNameIndex::find(const QString& name) const {
    const auto found = byKey_.find(sheetNameKey(name));
    if (found == byKey_.end()) {
        return std::nullopt;
    }
    // In that example, find("data") has no exact entry and falls back to sheet 0; an unshared key
    // skips the exact look-up.
    if (found->second.shared) {
        const auto exact = byExactName_.find(name);
        if (exact != byExactName_.end()) {
            return exact->second;
        }
    }
    return found->second.first;
}

bool SheetNameIndex::keyShared(const QString& name) const {
    const auto found = byKey_.find(sheetNameKey(name));
    return found != byKey_.end() && found->second.shared;
}

} // namespace workbook
