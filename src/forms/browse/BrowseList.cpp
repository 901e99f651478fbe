/*
 * Supplies the shared pieces of the list windows: finding the row to preselect, painting each row
 * as clipped cells under a header's sections, keeping sections at their minimum widths, and sizing
 * columns to their texts. MeasureColumns yields both the column widths and the minimums that
 * KeepSectionMinimums then enforces. TListRowDelegate reads the section widths from the same
 * header on every paint, so its cells follow each resize. Cell texts come from a TCellText
 * callback and pass through FramedCell both when measured and when painted, so the two widths
 * agree.
 */
#include "forms/browse/BrowseList.h"

#include "platform/ColorValue.h"
#include "platform_ui/QtColor.h"
#include "services/StrUtils.h"
#include "services_ui/TextMetrics.h"
#include "workbook/SheetName.h"

#include <QHash>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// Only Trimmed skips UpperCaseAZ. SheetName never reaches this function because FindPreselection
// handles it first.
QString comparable(const QString& text, TPreselectCompare compare) {
    return compare == TPreselectCompare::Trimmed ? text.trimmed() : UpperCaseAZ(text.trimmed());
}

// The worksheet the name finds, as the run finds it.
int findWorksheet(const QStringList& names, const QString& name) {
    // A fresh index is built on every call from each sheet name and its sheetNameKey; a name the
    // index cannot find becomes -1.
    workbook::SheetNameIndex index;
    for (const QString& sheet : names) {
        index.add(sheet, workbook::sheetNameKey(sheet));
    }
    return index.find(name).value_or(-1);
}

} // namespace

int FindPreselection(const QStringList& keys, const QString& preselection,
                     TPreselectCompare compare) {
    if (compare == TPreselectCompare::SheetName) {
        return findWorksheet(keys, preselection);
    }
    const QString wanted = comparable(preselection, compare);
    int found = -1;
    // The loop never stops early, so a later match replaces an earlier one. Under Trimmed, the
    // keys "a.csv" and " a.csv " both match the preselection "a.csv", which gives 1. No match, or
    // no keys, leaves -1.
    for (int i = 0; i < keys.size(); ++i) {
        if (comparable(keys.at(i), compare) == wanted) {
            found = i;
        }
    }
    return found;
}

QString FramedCell(const QString& text) {
    return Framed(text);
}

std::vector<TCellSpan> CellSpans(int rowLeft, const std::vector<int>& sectionWidths) {
    std::vector<TCellSpan> spans;
    spans.reserve(sectionWidths.size());
    // Starting with right at rowLeft - 4 makes the first cell begin at rowLeft. With rowLeft 10
    // and widths 50 and 80 the spans are (10, 46) and (60, 76): each cell begins where its section
    // begins and stops 4 short of its end. A width below 4 gives an empty cell that still moves
    // the next cell 4 to the right.
    int right = rowLeft - 4;
    for (const int width : sectionWidths) {
        const int left = right + 4;
        spans.push_back({left, std::max(0, width - 4)});
        right = left + std::max(0, width - 4);
    }
    return spans;
}

TRowColors UnselectableRowColors(bool selected, const QColor& base) {
    return {ToQColor(clInactiveCaptionText), selected ? ToQColor(clInactiveCaption) : base};
}

namespace {
const char* const kSectionMinimums = "SectionMinimums";
} // namespace

void KeepSectionMinimums(QHeaderView* header, const std::vector<int>& minimums) {
    // A valid property means an earlier call already connected the handler, so a repeated call
    // only replaces the stored list and adds no second connection.
    const bool watching = header->property(kSectionMinimums).isValid();
    header->setProperty(kSectionMinimums,
                        QVariant::fromValue(QList<int>(minimums.begin(), minimums.end())));
    // The handler reads the property on each resize, so the latest list applies. Resizing inside
    // sectionResized fires the signal again, but the section is then at its minimum and nothing
    // further changes. Sections past the end of the list may take any width.
    auto keep = [header](int section) {
        const QList<int> least = header->property(kSectionMinimums).value<QList<int>>();
        if (section >= 0 && section < least.size() &&
            header->sectionSize(section) < least[section]) {
            header->resizeSection(section, least[section]);
        }
    };
    if (!watching) {
        QObject::connect(header, &QHeaderView::sectionResized, header,
                         [keep](int section, int, int) { keep(section); });
    }
    // Applies the minimums to the current widths at once; the signal alone would apply them only
    // on the next resize.
    for (int section = 0; section < header->count(); ++section) {
        keep(section);
    }
}

TListRowDelegate::TListRowDelegate(QHeaderView* header, QObject* parent)
    : QStyledItemDelegate(parent), Header(header) {}

void TListRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool enabled = !RowEnabled || RowEnabled(index.row());
    const QPalette& palette = option.palette;
    QColor background = palette.color(QPalette::Base);
    QColor foreground = palette.color(QPalette::Text);
    // The unselectable colours take precedence over selection, so a selected disabled row never
    // shows the highlight.
    if (!enabled) {
        const TRowColors colors = UnselectableRowColors(selected, background);
        foreground = colors.Foreground;
        background = colors.Background;
    } else if (selected) {
        background = palette.color(QPalette::Highlight);
        foreground = palette.color(QPalette::HighlightedText);
    }
    painter->save();
    painter->fillRect(option.rect, background);
    painter->setPen(foreground);
    std::vector<int> widths;
    // The widths are read from the header on each paint. The cell under section s asks CellText
    // for column s.
    for (int s = 0; s < Header->count(); ++s) {
        widths.push_back(Header->sectionSize(s));
    }
    const std::vector<TCellSpan> spans = CellSpans(option.rect.left(), widths);
    for (int s = 0; s < static_cast<int>(spans.size()); ++s) {
        const QRect cell(spans[s].Left, option.rect.top(), spans[s].Width, option.rect.height());
        const QString text = CellText ? FramedCell(CellText(index.row(), s)) : QString();
        painter->setClipRect(cell);
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
    painter->restore();
}

QSize TListRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // The width is the header's total length, so a row spans all sections. The height is
    // ItemHeight, which is 16 until setItemHeight changes it.
    return {Header->length(), ItemHeight};
}

namespace {

// Widths of single characters, measured once each: the sum over a text estimates its width
// without shaping it, so that only the few widest candidates of a long column are measured.
class TCharWidths {
public:
    explicit TCharWidths(const QFont& font) : Font(font) {}
    int estimate(const QString& text) {
        int width = 0;
        for (const QChar ch : text) {
            auto it = Widths.constFind(ch);
            if (it == Widths.constEnd()) {
                it = Widths.insert(ch, textMeasurer().textWidth(Font, QString(ch)));
            }
            width += *it;
        }
        return width;
    }

private:
    QFont Font;
    QHash<QChar, int> Widths;
};

// The widest painted text of one column: estimated for every row, measured exactly for the
// rows of the largest estimates only (shaping and kerning move a text's width by a few pixels,
// which the column's margin absorbs).
int widestCell(int rowCount, int column, const TCellText& cellText, const QFont& font) {
    // rowCount must be at least 1, which MeasureColumns ensures, because measured - 1 is the
    // position given to nth_element.
    constexpr size_t kMeasured = 16;
    TCharWidths chars(font);
    std::vector<std::pair<int, int>> estimates; // estimate, row
    estimates.reserve(static_cast<size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        estimates.emplace_back(chars.estimate(FramedCell(cellText(r, column))), r);
    }
    const size_t measured = std::min(kMeasured, estimates.size());
    // With greater<>, nth_element moves the largest estimates to the front in no particular order.
    // For 1000 rows, only 16 rows are measured exactly, and the widest of those measurements is
    // the result.
    std::nth_element(estimates.begin(), estimates.begin() + static_cast<long>(measured - 1),
                     estimates.end(), std::greater<>());
    int width = 0;
    for (size_t i = 0; i < measured; ++i) {
        width = std::max(width, textMeasurer().textWidth(
                                    font, FramedCell(cellText(estimates[i].second, column))));
    }
    return width;
}

} // namespace

std::vector<int> MeasureColumns(const QStringList& headerTexts, const QFont& headerFont,
                                int rowCount, const TCellText& cellText, const QFont& listFont,
                                std::vector<int>& minimums) {
    const TextMeasurer& m = textMeasurer();
    const int columns = static_cast<int>(headerTexts.size());
    minimums.assign(static_cast<size_t>(columns), 0);
    std::vector<int> widths(static_cast<size_t>(columns), 0);
    for (int c = 0; c < columns; ++c) {
        const size_t i = static_cast<size_t>(c);
        // Each width gets a 12-pixel margin: a header text 40 wide and a widest cell 70 wide give
        // a minimum of 52 and a width of 82. Without rows, the column keeps its header width.
        minimums[i] = m.textWidth(headerFont, headerTexts.at(c)) + 12;
        widths[i] = minimums[i];
        if (rowCount > 0) {
            widths[i] = std::max(widths[i], widestCell(rowCount, c, cellText, listFont) + 12);
        }
    }
    return widths;
}
