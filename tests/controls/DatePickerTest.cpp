// The date picker: what a typed or pasted date reads as, and the picker on screen driven by the
// mouse and the keyboard as a user drives it.
#include "DatePickerTesting.h"

#include "controls/ovDatePicker.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QShortcut>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using datepickertest::clickPart;
using datepickertest::fieldOf;
using datepickertest::play;
using datepickertest::Step;

// An empty optional from parse is compared as a null QDate. The cases check that surrounding
// whitespace is dropped, month case is ignored and a one-digit day is read. Leap days are checked
// per year, and year 0000, full month names, two-digit years, other layouts and a three-digit day
// are refused.
TEST(DateTyping, ReadsOnlyRealDaysInTheShownForm) {
    const struct {
        const char* text;
        QDate expected; // null: not a date
    } cases[] = {
        {"15-Apr-2026", QDate(2026, 4, 15)},
        {"5-apr-2026", QDate(2026, 4, 5)},
        {" 05-APR-2026\n", QDate(2026, 4, 5)},
        {"29-Feb-2024", QDate(2024, 2, 29)},
        {"29-Feb-2025", QDate()},
        {"31-Feb-2026", QDate()},
        {"31-Apr-2026", QDate()},
        {"00-Jan-2026", QDate()},
        {"15-Apr-0000", QDate()},
        {"15-Apx-2026", QDate()},
        {"15-April-2026", QDate()},
        {"15-Apr-26", QDate()},
        {"15/04/2026", QDate()},
        {"2026-04-15", QDate()},
        {"115-Apr-2026", QDate()},
        {"today", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        const std::optional<QDate> date = TDateTyping::parse(Q(c.text));
        EXPECT_EQ(date.value_or(QDate()), c.expected) << c.text;
    }
    // format pads the year to four digits and the day to two: year 100 gives "0100".
    EXPECT_EQ(TDateTyping::format(QDate(100, 1, 2)), Q("02-Jan-0100"));
}

// A picker over the cut off dates' range in a window with another field to move the focus to,
// counting the dates it takes and the refusals it sounds.
struct ShownPicker {
    // The window is shown and activated so that keys, clicks and focus changes reach the picker as
    // they would for a user. The signals are connected after setDate, so the starting date is
    // never counted in dates.
    explicit ShownPicker(const QDate& date) {
        window.resize(320, 90);
        picker = new TovDatePicker(&window);
        picker->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
        picker->setGeometry(10, 10, 170, 28);
        picker->setDate(date);
        other = new QLineEdit(&window);
        other->setGeometry(10, 50, 120, 28);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Each date the picker takes is recorded in order; tests compare both the count and the
        // values.
        QObject::connect(picker, &QDateEdit::dateChanged,
                         [this](QDate taken) { dates.push_back(taken); });
        QObject::connect(picker, &TovDatePicker::refused, [this] { ++refusals; });
    }

    // With no part given, the whole text is selected (see datepickertest::select).
    void select(std::optional<TDatePart> part) { datepickertest::select(picker, part); }

    // Declared first so it is destroyed last: the window, destroyed earlier, may still emit into
    // it while its children go.
    std::vector<QDate> dates;
    int refusals = 0;
    // Owns picker and other as their Qt parent; the raw pointers are never deleted on their own.
    QWidget window;
    TovDatePicker* picker = nullptr;
    QLineEdit* other = nullptr;
};

// Each case starts a fresh picker at 30-Sep-2026. taken counts dateChanged signals: "15-Apr-2027"
// typed from the day commits day, month and year in turn, giving 3. "Jun2027" commits the month,
// then the year, giving 2.
TEST(DatePicker, TypingIntoEachPartAndOverTheWholeDate) {
    const QDate start(2026, 9, 30);
    // An empty optional means the whole text is selected before typing.
    const std::optional<TDatePart> whole;
    const struct {
        const char* name;
        std::optional<TDatePart> selected; // none: the whole text
        std::vector<Step> steps;
        QDate expected;
        // Expected count of dateChanged signals.
        int taken;
        // Expected count of refused signals.
        int refusals;
    } cases[] = {
        {"two digits replace the day", TDatePart::Day, {"15"}, {2026, 9, 15}, 1, 0},
        {"a day from 4 on needs one digit", TDatePart::Day, {"5"}, {2026, 9, 5}, 1, 0},
        {"one digit, then Tab", TDatePart::Day, {"7", Qt::Key_Tab}, {2026, 9, 7}, 1, 0},
        {"one digit, then Enter", TDatePart::Day, {"1", Qt::Key_Return}, {2026, 9, 1}, 1, 0},
        {"a day the month lacks", TDatePart::Day, {"31"}, start, 0, 1},
        {"day 00", TDatePart::Day, {"00"}, start, 0, 1},
        {"a letter in the day", TDatePart::Day, {"x"}, start, 0, 1},
        {"a month's first letter", TDatePart::Month, {"a", Qt::Key_Return}, {2026, 4, 30}, 1, 0},
        {"two letters in any case", TDatePart::Month, {"dE", Qt::Key_Tab}, {2026, 12, 30}, 1, 0},
        {"a month's name moves on to the year", TDatePart::Month, {"Jun2027"}, {2027, 6, 30}, 2, 0},
        {"a month's number", TDatePart::Month, {"11"}, {2026, 11, 30}, 1, 0},
        {"a shorter month keeps its last day", TDatePart::Month, {"feb"}, {2026, 2, 28}, 1, 0},
        {"month 13", TDatePart::Month, {"13"}, start, 0, 1},
        {"four digits replace the year", TDatePart::Year, {"2031"}, {2031, 9, 30}, 1, 0},
        {"two digits of the year, then Enter",
         TDatePart::Year,
         {"27", Qt::Key_Return},
         {2027, 9, 30},
         1,
         0},
        {"year 0000", TDatePart::Year, {"0000"}, start, 0, 1},
        {"a year before the range", TDatePart::Year, {"0099"}, start, 0, 1},
        {"a date typed part by part", TDatePart::Day, {"15-Apr-2027"}, {2027, 4, 15}, 3, 0},
        {"a whole date over the selection", whole, {"15-Apr-2026"}, {2026, 4, 15}, 1, 0},
        {"a one-digit day, lower case", whole, {"5-apr-2026"}, {2026, 4, 5}, 1, 0},
        {"31-Feb-2026", whole, {"31-Feb-2026", Qt::Key_Return}, start, 0, 1},
        {"00-Jan-2026", whole, {"00-Jan-2026", Qt::Key_Return}, start, 0, 1},
        {"text", whole, {"today", Qt::Key_Return}, start, 0, 1},
        {"Backspace erases the digit typed",
         TDatePart::Day,
         {"1", Qt::Key_Backspace, "2", Qt::Key_Return},
         {2026, 9, 2},
         1,
         0},
        {"Backspace alone empties no part", TDatePart::Day, {Qt::Key_Backspace}, start, 0, 0},
        {"Escape drops what was typed", TDatePart::Day, {"1", Qt::Key_Escape}, start, 0, 0},
        {"Up steps the part", TDatePart::Month, {Qt::Key_Up}, {2026, 10, 30}, 1, 0},
        {"Down steps the part", TDatePart::Year, {Qt::Key_Down}, {2025, 9, 30}, 1, 0},
        {"Up takes the digit typed first", TDatePart::Day, {"1", Qt::Key_Up}, {2026, 9, 2}, 2, 0},
        {"Left and Right move between the parts",
         TDatePart::Day,
         {Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, "2030", Qt::Key_Left, Qt::Key_Left, "01"},
         {2030, 9, 1},
         2,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShownPicker shown(start);
        shown.select(c.selected);
        play(shown.picker, c.steps);
        EXPECT_EQ(shown.picker->date(), c.expected);
        // The text must always show the held date formatted, so a refused entry must also restore
        // the text.
        EXPECT_EQ(shown.picker->text(), TDateTyping::format(c.expected));
        EXPECT_EQ(static_cast<int>(shown.dates.size()), c.taken);
        EXPECT_EQ(shown.refusals, c.refusals);
    }
}

// Clicks Month, Year and Day in turn, each selecting exactly that part's text, and the picker ends
// up with the focus.
TEST(DatePicker, AClickSelectsThePartUnderTheMouse) {
    ShownPicker shown(QDate(2026, 9, 30));
    for (const auto& [part, text] :
         {std::pair{TDatePart::Month, "Sep"}, std::pair{TDatePart::Year, "2026"},
          std::pair{TDatePart::Day, "30"}}) {
        clickPart(shown.picker, part);
        EXPECT_EQ(fieldOf(shown.picker)->selectedText(), Q(text));
    }
    EXPECT_TRUE(shown.picker->hasFocus());
}

TEST(DatePicker, AHalfTypedDateShowsAsTypedUntilItIsTakenOrRefused) {
    ShownPicker shown(QDate(2026, 9, 30));
    shown.select(std::nullopt);
    // "15-" alone completes nothing; the lone Shift and Control presses must not be taken as
    // moving on or as ending the entry.
    QTest::keyClicks(shown.picker, Q("15-"));
    // Modifiers pressed alone, as before a capital letter or a shortcut, are no move on.
    QTest::keyClick(shown.picker, Qt::Key_Shift, Qt::ShiftModifier);
    QTest::keyClick(shown.picker, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClicks(shown.picker, Q("Apr-20"));
    // Half-typed text stays on screen while the held date and the signal wait.
    EXPECT_EQ(shown.picker->text(), Q("15-Apr-20"));
    EXPECT_EQ(shown.picker->date(), QDate(2026, 9, 30));
    EXPECT_TRUE(shown.dates.empty());
    // The fourth year digit completes the date, which is taken at once without Enter.
    QTest::keyClicks(shown.picker, Q("26"));
    EXPECT_EQ(shown.dates, std::vector<QDate>{QDate(2026, 4, 15)});

    // Refused on Enter: the date held shows again, selected whole for the next try.
    shown.select(std::nullopt);
    QTest::keyClicks(shown.picker, Q("31-Feb-2026"));
    EXPECT_EQ(shown.picker->text(), Q("31-Feb-2026"));
    EXPECT_EQ(shown.refusals, 0);
    // Refusal restores "15-Apr-2026" and selects it whole, so the next typing replaces it.
    QTest::keyClick(shown.picker, Qt::Key_Return);
    EXPECT_EQ(shown.refusals, 1);
    EXPECT_EQ(shown.picker->text(), Q("15-Apr-2026"));
    EXPECT_EQ(fieldOf(shown.picker)->selectedText(), Q("15-Apr-2026"));
    QTest::keyClicks(shown.picker, Q("28-Feb-2026"));
    EXPECT_EQ(shown.picker->date(), QDate(2026, 2, 28));

    // A digit into one part shows as typed in the date held.
    clickPart(shown.picker, TDatePart::Day);
    // A lone "1" could still start 10 to 19, so it shows unpadded while the held day stays 28.
    QTest::keyClicks(shown.picker, Q("1"));
    EXPECT_EQ(shown.picker->text(), Q("1-Feb-2026"));
    EXPECT_EQ(shown.picker->date(), QDate(2026, 2, 28));
}

TEST(DatePicker, LeavingTheFieldTakesOrRefusesWhatWasTyped) {
    ShownPicker shown(QDate(2026, 9, 30));
    clickPart(shown.picker, TDatePart::Day);
    QTest::keyClicks(shown.picker, Q("7"));
    // Moving the focus away takes the one-digit day "7", shown padded.
    shown.other->setFocus();
    EXPECT_EQ(shown.picker->date(), QDate(2026, 9, 7));
    EXPECT_EQ(shown.picker->text(), Q("07-Sep-2026"));

    shown.select(std::nullopt);
    QTest::keyClicks(shown.picker, Q("31-Feb-2026"));
    // A typed impossible date is refused on focus out and the text reverts; dates still holds only
    // the first one.
    shown.other->setFocus();
    EXPECT_EQ(shown.refusals, 1);
    EXPECT_EQ(shown.picker->text(), Q("07-Sep-2026"));
    EXPECT_EQ(shown.dates.size(), 1U);
}

// A window's command reads the date while the field keeps the focus; a window closing with a
// digit typed takes no date (its owner may be half destroyed by then).
TEST(DatePicker, ACommandTakesWhatIsTypedAndAClosingWindowNothing) {
    // Held by unique_ptr so the window can be destroyed in the middle of the test.
    auto shown = std::make_unique<ShownPicker>(QDate(2026, 9, 30));
    clickPart(shown->picker, TDatePart::Day);
    QTest::keyClicks(shown->picker, Q("2"));
    // Takes the pending digit while the field keeps the focus.
    shown->picker->commitTyping();
    EXPECT_EQ(shown->dates, std::vector<QDate>{QDate(2026, 9, 2)});
    EXPECT_EQ(shown->picker->text(), Q("02-Sep-2026"));

    int taken = 0;
    // Connected after the first commit, so it counts only what follows.
    QObject::connect(shown->picker, &QDateEdit::dateChanged, [&taken] { ++taken; });
    clickPart(shown->picker, TDatePart::Day);
    QTest::keyClicks(shown->picker, Q("1"));
    // Destroying the window with "1" pending must emit no dateChanged.
    shown.reset();
    EXPECT_EQ(taken, 0);
}

// Both Return and keypad Enter with nothing typed take no date and leave the Month part selected.
TEST(DatePicker, EnterWithoutAnEditTakesNoDate) {
    ShownPicker shown(QDate(2026, 9, 30));
    clickPart(shown.picker, TDatePart::Month);
    QTest::keyClick(shown.picker, Qt::Key_Return);
    QTest::keyClick(shown.picker, Qt::Key_Enter);
    EXPECT_TRUE(shown.dates.empty());
    EXPECT_EQ(fieldOf(shown.picker)->selectedText(), Q("Sep"));
}

TEST(DatePicker, AShortcutActsOnTheDateTypedSoFar) {
    ShownPicker shown(QDate(2026, 9, 30));
    QDate seen;
    // The shortcut belongs to the window, not the picker; when it fires, the picker must already
    // hold the day typed.
    auto* process = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_P), &shown.window);
    QObject::connect(process, &QShortcut::activated, [&] { seen = shown.picker->date(); });
    clickPart(shown.picker, TDatePart::Day);
    QTest::keyClicks(shown.picker, Q("2"));
    QTest::keyClick(shown.picker, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(seen, QDate(2026, 9, 2));
}

// Ctrl+V with only the Day part selected still replaces the whole date; a lone part such as "15"
// and an empty clipboard are refused.
TEST(DatePicker, APastedWholeDateIsTakenAndAnythingElseRefused) {
    const struct {
        const char* clipboard;
        QDate expected; // null: refused
    } cases[] = {
        {"15-Apr-2026", {2026, 4, 15}},
        {" 15-apr-2026\n", {2026, 4, 15}},
        {"31-Feb-2026", {}},
        {"00-Jan-2026", {}},
        {"15", {}},
        {"", {}},
    };
    const QDate start(2026, 9, 30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        ShownPicker shown(start);
        clickPart(shown.picker, TDatePart::Day);
        QApplication::clipboard()->setText(Q(c.clipboard));
        QTest::keyClick(shown.picker, Qt::Key_V, Qt::ControlModifier);
        const bool taken = c.expected.isValid();
        EXPECT_EQ(shown.picker->date(), taken ? c.expected : start);
        EXPECT_EQ(shown.picker->text(), TDateTyping::format(taken ? c.expected : start));
        EXPECT_EQ(shown.dates.size(), taken ? 1U : 0U);
        EXPECT_EQ(shown.refusals, taken ? 0 : 1);
    }
}

// The field's own context menu: its Paste replaces the whole date as the keys do, also when the
// window loses its activation to the menu only after the text is pasted (the spin box, left to
// read the text then, would mix it with the date shown).
TEST(DatePicker, TheContextMenusPasteTakesAWholeDate) {
    const struct {
        const char* clipboard;
        QDate expected; // null: refused
        // When true, a FocusOut with ActiveWindowFocusReason is sent right after Paste, while the
        // menu is still open.
        bool activationLostAfterThePaste;
    } cases[] = {
        {"20-May-2027", {2027, 5, 20}, false},
        {"31-Feb-2026", {}, false},
        {"20-May-2027", {2027, 5, 20}, true},
        {"31-Feb-2026", {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.clipboard << (c.activationLostAfterThePaste ? ", activation lost" : ""));
        const QDate start(2026, 9, 30);
        ShownPicker shown(start);
        clickPart(shown.picker, TDatePart::Day);
        QApplication::clipboard()->setText(Q(c.clipboard));
        bool pasted = false;
        // Sending the context-menu event runs the menu's own event loop and does not return until
        // the menu closes. The timer fires inside that loop every 10 ms until the popup appears.
        QTimer chooser;
        QObject::connect(&chooser, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            for (QAction* action : menu->actions()) {
                // Matched on the start of its text, mnemonic ampersand included.
                if (action->text().startsWith(Q("&Paste"))) {
                    action->trigger();
                    pasted = true;
                }
            }
            if (c.activationLostAfterThePaste) {
                QFocusEvent lost(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(shown.picker, &lost);
            }
            // Closing the menu ends its loop, so sendEvent returns.
            menu->close();
        });
        chooser.start(10);
        const QPoint at = fieldOf(shown.picker)->geometry().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, shown.picker->mapToGlobal(at));
        QApplication::sendEvent(shown.picker, &event);
        // Shows that the timer found the menu and ran Paste, so the date checks below are not
        // vacuous.
        EXPECT_TRUE(pasted);
        EXPECT_EQ(shown.picker->date(), c.expected.isValid() ? c.expected : start);
        EXPECT_EQ(shown.picker->text(), TDateTyping::format(shown.picker->date()));
        EXPECT_EQ(shown.refusals, c.expected.isValid() ? 0 : 1);
    }
}

} // namespace
