/*
 * Checks the grid's clipboard work on a shown grid: pasting tab- and line-separated text from the
 * current cell, copying cells so they paste back unchanged, copying the whole grid with its gutter
 * and header, and cutting or clearing a cell. Each test builds a fresh ShownGrid and drives it by
 * direct calls or by key and mouse events. It then compares cell texts, the clipboard text or the
 * recorded event strings. The last two tests check which popup menu actions the current cell
 * enables, and which gutter area is painted again when a change handler marks a row.
 */
#include "GridTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

using gridtest::clipboard;
using gridtest::ShownGrid;
using Events = std::vector<std::string>;

// Every paste reads the application clipboard, so each case sets its text right before the call
// that reads it.
void setClipboard(const char* text) {
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
}

TEST(GridClipboard, PasteFillsTheBlockFromTheCurrentCell) {
    struct Case {
        const char* name;
        const char* clipboard;
        QPoint at;
        // Expected texts of rows 1..3, columns 1..3 joined by "|" after pasting over "." cells.
        const char* rows[3];
    };
    // Every cell starts as ".", so a "." left in the expected rows is a cell the paste did not
    // reach, and an empty field is a cell it emptied. In the first case, "1\t2\r\n3" pasted at
    // column 2, row 2 fills row 2 with 1 and 2, puts 3 in column 2 of row 3, and empties column 3
    // of row 3 because the second line is one field short of the block.
    const Case cases[] = {
        {"block with a short line", "1\t2\r\n3", {2, 2}, {".|.|.", ".|1|2", ".|3|"}},
        {"fields beyond the last column are dropped",
         "a\tb\tc\r\n",
         {3, 1},
         {".|.|a", ".|.|.", ".|.|."}},
        {"trailing line break adds no row", "a\r\n", {1, 2}, {".|.|.", "a|.|.", ".|.|."}},
        {"LF line ends", "a\nb\n", {1, 1}, {"a|.|.", "b|.|.", ".|.|."}},
        {"quoted cell keeps its line break",
         "\"x\r\ny\"\tz\r\n",
         {1, 3},
         {".|.|.", ".|.|.", "x\r\ny|z|."}},
        {"empty field between tabs empties the cell", "a\t\tc", {1, 1}, {"a||c", ".|.|.", ".|.|."}},
    };
    // A new grid for each case keeps one paste's result out of the next.
    for (const Case& c : cases) {
        ShownGrid g(3, 3);
        for (int col = 1; col <= 3; ++col) {
            for (int row = 1; row <= 3; ++row) {
                g.grid.setCells(col, row, QStringLiteral("."));
            }
        }
        g.grid.MoveToCell(c.at.x(), c.at.y());
        setClipboard(c.clipboard);
        g.grid.PasteSelection();
        for (int row = 1; row <= 3; ++row) {
            QStringList texts;
            for (int col = 1; col <= 3; ++col) {
                texts << g.grid.getCells(col, row);
            }
            // Joining a row with "|" gives one comparison per row, and the message names the case
            // and row that failed.
            EXPECT_EQ(texts.join(QLatin1Char('|')), QString::fromUtf8(c.rows[row - 1]))
                << c.name << " row " << row;
        }
    }
}

// Column 2 holds at most 2 characters, so "1234" lands as "12". The read-only cell (3,2) and the
// unselectable cell (2,3) are skipped without an event, which leaves exactly two Change events.
TEST(GridClipboard, PasteFiresEachChangeAndSkipsCellsTheUserCannotChange) {
    ShownGrid g(3, 3);
    g.grid.setColMaxLength(2, 2);
    g.grid.setCells(3, 2, QStringLiteral("locked"));
    g.grid.setCellReadOnly(3, 2, true);
    g.grid.setCells(2, 3, QStringLiteral("hidden"));
    g.grid.setCellCanSelect(2, 3, false);
    g.grid.MoveToCell(2, 2);
    // Cleared after the move so that only events from the paste are compared.
    g.events.clear();
    setClipboard("1234\t2\r\n3\t4\r\n");
    g.grid.setFocus();
    g.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g.events, (Events{"Change 2,2 12", "Change 3,3 4"}));
    EXPECT_EQ(g.grid.getCells(3, 2), QStringLiteral("locked"));
    EXPECT_EQ(g.grid.getCells(2, 3), QStringLiteral("hidden"));
    // A read-only current cell takes no paste at all.
    g.grid.setCellReadOnly(2, 2, true);
    setClipboard("zz");
    // Shift+Insert is the second paste key. It is sent while the current cell is read-only, so the
    // cell must still hold "12".
    g.key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(g.grid.getCells(2, 2), QStringLiteral("12"));
}

// The texts cover both kinds of line break, quotes inside and around the text, a tab, an empty
// string and a lone quote.
TEST(GridClipboard, CopiedCellsPasteBackUnchanged) {
    const QString texts[] = {
        QStringLiteral("plain"),
        QStringLiteral("two\r\nlines"),
        QStringLiteral("say \"hi\"\nthere"),
        QStringLiteral("\"quoted\""),
        QStringLiteral("tab\there"),
        QString(),
        QStringLiteral("5\" pipe"),
    };
    for (const QString& text : texts) {
        ShownGrid g(2, 3);
        g.grid.setCells(1, 1, text);
        g.grid.setCells(1, 2, QStringLiteral("below"));
        g.grid.MoveToCell(1, 1);
        g.grid.CopySelection();
        g.grid.MoveToCell(2, 1);
        g.grid.PasteSelection();
        EXPECT_EQ(g.grid.getCells(2, 1), text) << clipboard().toStdString();
        // The row below staying empty shows that a quoted line break was read back as part of one
        // cell, not as a new row.
        EXPECT_TRUE(g.grid.getCells(2, 2).isEmpty()) << text.toStdString();
    }
}

TEST(GridClipboard, CopyAllWritesGutterHeaderAndQuotedCells) {
    ShownGrid g(2, 2);
    g.grid.setHomeText(QStringLiteral("Home"));
    g.grid.setHeaderCellText(1, QStringLiteral("A"));
    g.grid.setHeaderCellText(2, QStringLiteral("B"));
    g.grid.setCells(1, 1, QStringLiteral("a\r\nb"));
    g.grid.setCells(2, 1, QStringLiteral("x"));
    g.grid.setCells(2, 2, QStringLiteral("\"q\"\ty"));
    struct Case {
        TGutterKind gutter;
        bool header;
        const char* expected;
    };
    // Rows end in CRLF, and a field holding a line break, tab or quote is wrapped in quotes with
    // each inner quote doubled, so "\"q\"\ty" becomes "\"\"\"q\"\"\ty\"". The empty cell (1,2) is
    // an empty field. gkNumber adds the row number, gkBlank adds an empty field, and a shown
    // header puts the home text over the gutter.
    const Case cases[] = {
        {gkNone, false, "\"a\r\nb\"\tx\r\n\t\"\"\"q\"\"\ty\"\r\n"},
        {gkNone, true, "A\tB\r\n\"a\r\nb\"\tx\r\n\t\"\"\"q\"\"\ty\"\r\n"},
        {gkNumber, false, "1\t\"a\r\nb\"\tx\r\n2\t\t\"\"\"q\"\"\ty\"\r\n"},
        {gkBlank, true, "Home\tA\tB\r\n\t\"a\r\nb\"\tx\r\n\t\t\"\"\"q\"\"\ty\"\r\n"},
    };
    // The same grid serves every case, so each case sets both the gutter kind and the header.
    for (const Case& c : cases) {
        g.grid.setGutterKind(c.gutter);
        g.grid.setShowHeader(c.header);
        g.grid.CopyAllToClipboard();
        EXPECT_EQ(clipboard(), QString::fromUtf8(c.expected)) << c.expected;
    }
}

TEST(GridClipboard, CutAndClearEmptyTheCurrentCellWithTheirEvents) {
    ShownGrid g(2, 2);
    g.grid.setCells(1, 1, QStringLiteral("cut me"));
    g.grid.setCells(2, 1, QStringLiteral("clear me"));
    g.grid.setFocus();
    g.events.clear();
    g.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(clipboard(), QStringLiteral("cut me\r\n"));
    g.grid.MoveToCell(2, 1);
    g.key(Qt::Key_Delete);
    // The cut fires a Change with empty text for (1,1). The move to (2,1) then fires ColRow and
    // Select before Delete's own Change.
    EXPECT_EQ(g.events, (Events{"Change 1,1 ", "ColRow 2,1", "Select 2,1", "Change 2,1 "}));
    EXPECT_TRUE(g.grid.getCells(2, 1).isEmpty());
}

TEST(GridClipboard, PopUpMenuEnablesByTheCurrentCell) {
    ShownGrid g(2, 2);
    g.grid.setShowPopUp(true);
    g.grid.setCellReadOnly(2, 2, true);
    setClipboard("text");
    QMenu* menu = g.grid.getDefaultPopUpMenu();
    const QList<QAction*> actions = menu->actions();
    // The menu holds four actions. Only the first and last are checked by their text.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Cut"));
    EXPECT_EQ(actions[3]->text(), QStringLiteral("Clear"));
    // A right press both makes the cell current and opens the menu. On the read-only cell (2,2)
    // the first and third actions are off, and the second stays on.
    g.mouse(QEvent::MouseButtonPress, g.centre(2, 2), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_FALSE(actions[2]->isEnabled());
    // Hidden between presses so the next press opens it again and updates its actions.
    menu->hide();
    g.mouse(QEvent::MouseButtonPress, g.centre(1, 2), Qt::RightButton, Qt::RightButton);
    EXPECT_TRUE(actions[0]->isEnabled());
    EXPECT_TRUE(actions[2]->isEnabled());
    menu->hide();
}

// Collects what the grid's viewport paints.
class PaintedArea : public QObject {
public:
    // The filter stays on the viewport for the object's lifetime. area gathers the union of every
    // paint region received after that.
    explicit PaintedArea(QWidget* viewport) { viewport->installEventFilter(this); }
    QRegion area;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            area += static_cast<QPaintEvent*>(event)->region();
        }
        // Returning false lets the viewport go on to paint.
        return false;
    }
};

// For both paste and cut, a change handler shows the gutter image of the changed row. The test
// then requires that the whole gutter cell of row 2 is painted after the key.
TEST(GridClipboard, RowsMarkedByTheHandlersOfACutOrPasteArePaintedAgain) {
    for (const bool paste : {true, false}) {
        ShownGrid g(2, 3);
        g.grid.setGutterKind(gkString);
        g.grid.setGutterWidth(40);
        QPixmap mark(8, 8);
        mark.fill(Qt::red);
        g.grid.setGutterImagePicture(mark);
        // As the map grid marks a row whose letters fail their check.
        QObject::connect(&g.grid, &TovGrid::OnCellChange, [&g](int, int row, const QString&) {
            g.grid.setGutterImageVisible(row, true);
        });
        g.grid.MoveToCell(1, 2);
        // The cell gets text so that the cut changes it and the handler runs.
        g.grid.setCells(1, 2, QStringLiteral("x"));
        g.grid.setFocus();
        setClipboard("pasted");
        // Pending paints are flushed before the collector starts, so only paints caused by the key
        // are counted.
        QApplication::processEvents();
        PaintedArea painted(g.viewport());
        g.key(paste ? Qt::Key_V : Qt::Key_X, Qt::ControlModifier);
        QApplication::processEvents();
        const QRect cell = g.grid.CellRect(1, 2);
        // The gutter cell runs from x 0 across the gutter width, at the height of the data cell in
        // viewport coordinates.
        const QRect gutterCell(0, cell.top(), g.grid.getGutterWidth(), cell.height());
        EXPECT_TRUE(g.grid.getGutterImageVisible(2)) << (paste ? "paste" : "cut");
        // An empty difference means the painted region covers the whole gutter cell.
        EXPECT_TRUE((QRegion(gutterCell) - painted.area).isEmpty()) << (paste ? "paste" : "cut");
    }
}

} // namespace
