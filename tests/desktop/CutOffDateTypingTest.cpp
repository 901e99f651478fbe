// The cut off date pickers of the main window on the real X server, driven by the server's own
// mouse and keyboard: a click on a part of the date and digits or letters typed replace that
// part, and a whole date typed over Ctrl+A is taken.
#include "MainWindowOnTheDesktop.h"

#include "controls/DatePickerTesting.h"

#include <QAction>
#include <QDateEdit>
#include <QEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace desktopsupport;

// Counts the mouse button releases a widget receives.
class ReleaseCounter : public QObject {
public:
    explicit ReleaseCounter(QWidget* widget) { widget->installEventFilter(this); }
    int releases = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            ++releases;
        }
        return false;
    }
};

// A click of the server's mouse on a part of the picker's date, waited for until the field has
// received it: the window manager may hold a click (to focus the window) and let it through
// later, and keys typed before it arrives would go to the part selected before.
bool clickPart(const QDateEdit* picker, TDatePart part) {
    QLineEdit* field = datepickertest::fieldOf(picker);
    const ReleaseCounter counter(field);
    const QPoint at = field->mapToGlobal(datepickertest::pointOf(picker, part));
    return xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                    QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")}) &&
           QTest::qWaitFor([&] { return counter.releases > 0; }, 10000);
}

bool typeKeys(const char* text) {
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"),
                    QString::fromLatin1(text)});
}

// The main window with the sample data file open, unchanged.
class CutOffDateOnTheDesktop : public MainWindowOnTheDesktop {
protected:
    void SetUp() override {
        MainWindowOnTheDesktop::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        window->action(QStringLiteral("MI_File_OpenSDF"))->trigger();
        DF->setModified(false);
    }
};

TEST_F(CutOffDateOnTheDesktop, AClickOnAPartAndTheKeysTypedReplaceIt) {
    QTabWidget* pages = window->pages();
    for (const auto& [index, name] :
         {std::pair{tabPD, "DTP_PD_CutOffDate"}, std::pair{tabSCO, "DTP_SCO_CutOffDate"}}) {
        SCOPED_TRACE(name);
        pages->setCurrentIndex(index);
        auto* picker = pages->widget(index)->findChild<QDateEdit*>(QLatin1String(name));
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return picker->isVisible(); }, 10000));
        ASSERT_TRUE(picker->isEnabled());
        picker->setDate(QDate(2026, 9, 30));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return datepickertest::fieldOf(picker)->text() == QLatin1String("30-Sep-2026"); },
            10000));
        const auto shows = [&](const QDate& date) {
            return QTest::qWaitFor([&] { return picker->date() == date; }, 10000);
        };

        ASSERT_TRUE(clickPart(picker, TDatePart::Day));
        ASSERT_TRUE(typeKeys("15"));
        EXPECT_TRUE(shows(QDate(2026, 9, 15))) << picker->text().toStdString();

        ASSERT_TRUE(clickPart(picker, TDatePart::Month));
        ASSERT_TRUE(typeKeys("apr"));
        EXPECT_TRUE(shows(QDate(2026, 4, 15))) << picker->text().toStdString();
        EXPECT_EQ(picker->text(), QStringLiteral("15-Apr-2026"));
        settle(300); // the field drawn on the screen
        saveScreenshot(window.get(), QStringLiteral("cut_off_date_typed_") + QLatin1String(name));

        ASSERT_TRUE(xdotool(
            {QStringLiteral("key"), QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(typeKeys("01-Jun-2027"));
        EXPECT_TRUE(shows(QDate(2027, 6, 1))) << picker->text().toStdString();
        EXPECT_EQ(picker->text(), QStringLiteral("01-Jun-2027"));
        EXPECT_TRUE(DF->getModified());
    }
}

} // namespace
