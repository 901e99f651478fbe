#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace workbook {

// A sheet name in the form in which names that spreadsheet programs take for one sheet are equal:
// each letter of any script in one case ("Données" is "DONNÉES", "Straße" is "STRAẞE", "Kosten"
// with the Kelvin sign is "kosten") and each character in one normalization ("Tâches" stored as
// "a" and a combining circumflex is "Tâches"). A letter folds to one letter: "ß" is not "SS". The
// workbook's defined names compare so too.
QString sheetNameKey(QStringView name);
// The key of a name in UTF-8, in UTF-8.
std::string sheetNameKey(std::string_view name);

// Whether the two names have one key: whether they may name one sheet. Which sheet a name finds
// among several whose names share its key is SheetNameIndex's to say.
bool sameSheetName(QStringView a, QStringView b);
bool sameSheetName(std::string_view a, std::string_view b);

// Sheets found by their names as spreadsheet programs find them: the sheet named exactly as
// written; where none is, the first whose name has the same key (sameSheetName). A look-up is one
// hash look-up, two where several names share the key.
class SheetNameIndex {
public:
    // Adds the next sheet, numbered from 0 in the order added. `key` is sheetNameKey(name), made
    // by the caller so that what it takes can be charged before the index keeps it.
    void add(const QString& name, QString key);
    std::optional<int> find(const QString& name) const;
    // Whether the names of several sheets have the key of `name`.
    bool keyShared(const QString& name) const;

private:
    struct Sheets {
        int first = 0;
        QString firstName;
        bool shared = false;
    };
    std::unordered_map<QString, Sheets> byKey_;
    // The names of the sheets whose keys are shared, each to the first sheet named so exactly.
    std::unordered_map<QString, int> byExactName_;
    int size_ = 0;
};

} // namespace workbook
