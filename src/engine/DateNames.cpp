#include "DateNames.h"

#include <algorithm>

namespace engine {

namespace {

bool IsGreek(char32_t c) {
    return (c >= 0x370 && c <= 0x3FF) || (c >= 0x1F00 && c <= 0x1FFF);
}

// The marks that close an abbreviation: the dot, and the abbreviation signs of Indic scripts.
bool ClosesAbbreviation(QChar c) {
    return c == u'.' || c == u'\u0970' || c == u'\u0DF4';
}

// The character a Greek letter is without its accents.
char16_t GreekBase(char16_t c) {
    QString d = QChar(c).decomposition();
    while (!d.isEmpty() && QChar(d[0]).decompositionTag() == QChar::Canonical) {
        d = d[0].decomposition();
    }
    return d.isEmpty() ? c : d[0].unicode();
}

} // namespace

QString FoldedDateText(QStringView text) {
    QString out;
    out.reserve(text.size());
    bool greek = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(text[i], text[i + 1]);
        }
        const qsizetype width = u > 0xFFFF ? 2 : 1;
        const QChar::Category category = QChar::category(u);
        if (category == QChar::Number_DecimalDigit) {
            // Digits of every script as the numbers they are.
            out += QChar(char16_t(u'0' + QChar::digitValue(u)));
        } else if (u >= 0xFF01 && u <= 0xFF5E) {
            // The full-width forms of ASCII ("／", "Ａ") as the characters they are.
            out += QChar(char16_t(u - 0xFEE0));
        } else if (category == QChar::Other_Format) {
        } else if (u == U'\u0130' || u == U'\u0131') {
            out += u'i'; // Turkish capitals fold İ to i and I to ı: both read as one letter
        } else if (u == U'\u2019' || u == U'\u02BC') {
            out += u'\'';
        } else if (IsGreek(u)) {
            greek = true;
            out += QChar(GreekBase(char16_t(u)));
        } else if (greek && category == QChar::Mark_NonSpacing) {
            // A Greek letter's accent written apart.
        } else {
            greek = false;
            out += text.mid(i, width);
        }
        i += width - 1;
    }
    return out.toCaseFolded();
}

void DateNames::add(DateWord kind, const QString& name, int value, Rank rank) {
    QString stem;
    for (const QChar c : FoldedDateText(name)) {
        if (!SeparatesDateParts(c)) {
            stem += c;
        }
    }
    while (!stem.isEmpty() && ClosesAbbreviation(stem.back())) {
        stem.chop(1);
    }
    if (stem.isEmpty()) {
        return;
    }
    for (Entry& e : entries_) {
        if (e.kind != kind || e.stem != stem) {
            continue;
        }
        if (rank < e.rank) {
            e.value = value;
            e.rank = rank;
        } else if (rank == e.rank && e.value != value) {
            e.value = -1;
        }
        return;
    }
    entries_.push_back({stem, kind, value, rank});
    std::vector<int>& bucket = first_[key(kind, stem[0].unicode())];
    bucket.push_back(int(entries_.size() - 1));
    // Longest first: "marts" before "mar".
    std::stable_sort(bucket.begin(), bucket.end(), [this](int a, int b) {
        return entries_[std::size_t(a)].stem.size() > entries_[std::size_t(b)].stem.size();
    });
}

QString DateNames::nameOf(DateWord kind, int value) const {
    for (const Entry& e : entries_) {
        if (e.kind == kind && e.value == value && e.rank == Own) {
            return e.stem;
        }
    }
    return {};
}

qsizetype DateNames::matchEnd(const QString& stem, QStringView folded, qsizetype at) {
    qsizetype i = at;
    for (qsizetype k = 0; k < stem.size(); ++k) {
        while (k > 0 && i < folded.size() && SeparatesDateParts(folded[i])) {
            ++i;
        }
        if (i >= folded.size() || folded[i] != stem[k]) {
            return -1;
        }
        ++i;
    }
    // A name that ends in a digit ("3월") is not the start of a longer number.
    if (stem.back().isDigit() && i < folded.size() && folded[i].isDigit()) {
        return -1;
    }
    if (i < folded.size() && ClosesAbbreviation(folded[i])) {
        ++i;
    }
    return i;
}

} // namespace engine
