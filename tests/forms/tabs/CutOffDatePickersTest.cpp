// The cut off date pickers of the Home and S Curve Options tabs: a date typed into either, by its
// parts or whole, is the page's value once, marks the data file modified once and is stored; a
// refused date or a bare Enter changes nothing.
#include "controls/DatePickerTesting.h"

#include "forms/tabs/Tab_PD.h"
#include "forms/tabs/Tab_SCO.h"
#include "model/ovSD.h"
#include "support/FakeTabHost.h"
#include "support/ModelGlobals.h"

#include <QApplication>
#include <QClipboard>
#include <QDateEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using datepickertest::Step;

// Day numbers count from this day.
const QDate kDayZero(1899, 12, 30);

double dayOf(const QDate& date) {
    return static_cast<double>(kDayZero.daysTo(date));
}

class CutOffDatePickers : public testsupport::ModelGlobalsFixture {
protected:
    void SetUp() override {
        ModelGlobalsFixture::SetUp();
        SDs->setActiveSD(SDs->Add());
        sd().SCO->setGenerateBL(1);
        sd().SCO->setGraphMH(1);
        DF->setModified(false);
        pd = std::make_unique<TTab_PD>(pdHost, nullptr);
        sco = std::make_unique<TTab_SCO>(scoHost, nullptr);
        for (TMainTabPage* page :
             {static_cast<TMainTabPage*>(pd.get()), static_cast<TMainTabPage*>(sco.get())}) {
            page->resize(900, 520);
            page->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
            page->Clear();
            page->Enable(true);
        }
    }
    void TearDown() override {
        pd.reset();
        sco.reset();
        ModelGlobalsFixture::TearDown();
    }

    static TovSD& sd() { return *SDs->getItems(SDs->getActiveSD()); }

    // One picker on its page: the page's value of the date and its store.
    struct Picker {
        const char* name;
        TMainTabPage* page;
        QDateEdit* picker;
        testsupport::FakeTabHost* host;
        std::function<double()> value;
    };
    std::vector<Picker> pickers() {
        return {
            {"Home", pd.get(), pd->cutOffDatePicker(), &pdHost,
             [this] { return pd->values().CutOffDate; }},
            {"S Curve Options", sco.get(),
             sco->findChild<QDateEdit*>(QStringLiteral("DTP_SCO_CutOffDate")), &scoHost,
             [this] { return static_cast<double>(sco->state().values().CutOffDate); }},
        };
    }

    // The page shows the definition's cut off date, with the focus in its window.
    void ShowDate(const Picker& p, const QDate& date) {
        sd().SCO->setCutOffDate(dayOf(date));
        p.page->Load();
        p.page->Refresh();
        p.host->modifiedMarks = 0;
        p.page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(p.page));
        ASSERT_TRUE(p.picker->isEnabled());
    }

    testsupport::FakeTabHost pdHost;
    testsupport::FakeTabHost scoHost;
    std::unique_ptr<TTab_PD> pd;
    std::unique_ptr<TTab_SCO> sco;
};

TEST_F(CutOffDatePickers, ATypedDateIsTheValueMarkedOnceAndStored) {
    const QDate start(2026, 9, 30);
    const std::optional<TDatePart> whole;
    const struct {
        const char* name;
        std::optional<TDatePart> selected; // none: the whole text
        std::vector<Step> steps;
        QDate expected; // null: the date stays, nothing is marked
    } cases[] = {
        {"day", TDatePart::Day, {"15"}, {2026, 9, 15}},
        {"one digit of the day, then Tab", TDatePart::Day, {"7", Qt::Key_Tab}, {2026, 9, 7}},
        {"month", TDatePart::Month, {"apr"}, {2026, 4, 30}},
        {"year", TDatePart::Year, {"2027"}, {2027, 9, 30}},
        {"whole date", whole, {"15-Apr-2026"}, {2026, 4, 15}},
        {"impossible whole date", whole, {"31-Feb-2026", Qt::Key_Return}, {}},
        {"Enter alone", TDatePart::Month, {Qt::Key_Return}, {}},
    };
    for (const Picker& p : pickers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.name);
            ShowDate(p, start);
            datepickertest::select(p.picker, c.selected);
            datepickertest::play(p.picker, c.steps);
            const QDate expected = c.expected.isValid() ? c.expected : start;
            EXPECT_EQ(p.picker->date(), expected);
            EXPECT_EQ(p.picker->text(), TDateTyping::format(expected));
            EXPECT_EQ(p.value(), dayOf(expected));
            EXPECT_EQ(p.host->modifiedMarks, c.expected.isValid() ? 1 : 0);
            p.page->Store();
            EXPECT_EQ(sd().SCO->getCutOffDate(), dayOf(expected));
        }
    }
}

// A command of the window (Process, Save) stores the page while the picker keeps the focus: a
// digit typed and not yet followed by another is stored with it.
TEST_F(CutOffDatePickers, StoringThePageTakesADigitStillBeingTyped) {
    for (const Picker& p : pickers()) {
        SCOPED_TRACE(p.name);
        ShowDate(p, QDate(2026, 9, 30));
        datepickertest::clickPart(p.picker, TDatePart::Day);
        QTest::keyClicks(p.picker, QStringLiteral("2"));
        EXPECT_EQ(p.host->modifiedMarks, 0);
        p.page->Store();
        EXPECT_EQ(sd().SCO->getCutOffDate(), dayOf(QDate(2026, 9, 2)));
        EXPECT_EQ(p.picker->text(), QStringLiteral("02-Sep-2026"));
        EXPECT_GE(p.host->modifiedMarks, 1);
    }
}

// A pasted whole date is taken as it stands over the whole text or a part; an impossible one is
// refused, not moved to another day.
TEST_F(CutOffDatePickers, APastedDateIsTakenWholeOrRefused) {
    const QDate start(2026, 9, 30);
    const struct {
        const char* clipboard;
        std::optional<TDatePart> selected; // none: the whole text
        QDate expected;                    // null: refused
    } cases[] = {
        {"15-Apr-2026", std::nullopt, {2026, 4, 15}},
        {"15-Apr-2026", TDatePart::Day, {2026, 4, 15}},
        {"31-Feb-2026", std::nullopt, {}},
    };
    for (const Picker& p : pickers()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(p.name) + ": " + c.clipboard);
            ShowDate(p, start);
            datepickertest::select(p.picker, c.selected);
            QApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
            QTest::keyClick(p.picker, Qt::Key_V, Qt::ControlModifier);
            const QDate expected = c.expected.isValid() ? c.expected : start;
            EXPECT_EQ(p.picker->text(), TDateTyping::format(expected));
            EXPECT_EQ(p.value(), dayOf(expected));
            EXPECT_EQ(p.host->modifiedMarks, c.expected.isValid() ? 1 : 0);
        }
    }
}

} // namespace
