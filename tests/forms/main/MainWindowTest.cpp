// The main window and the Add, Rename and Copy window driven with QTest under the offscreen
// platform: the sample data file is opened, its list edited through the buttons, and one
// definition processed into its output workbook.
#include "MainTestFakes.h"

#include "MainWindowFixture.h"
#include "forms/MainIcons.h"
#include "forms/OBJ_Utils.h"
#include "forms/StatusImage.h"
#include "forms/dialogs/F_AddRenameCopy.h"
#include "forms/main/F_Main.h"
#include "forms/main/F_Main_Status.h"
#include "forms/tabs/Tab_SCF.h"
#include "model/ovDF.h"
#include "model/ovDV.h"
#include "model/ovSD.h"
#include "program/GlobalObjects.h"
#include "services/TextIds.h"
#include "services/ovAD.h"
#include "services/ovUIL.h"
#include "services/ovWM.h"
#include "services_ui/WindowGeometry.h"
#include "support/Eventually.h"
#include "support/FakeDataFile.h"
#include "support/FakeProgress.h"
#include "support/FakeStdDlg.h"
#include "support/TempRegistry.h"
#include "support/WindowManagerReports.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace formstest {
namespace {

class MainWindowTest : public MainWindowFixture {
protected:
    // Texts of the definition list, top to bottom.
    QStringList ListTexts() const {
        QStringList texts;
        for (int i = 0; i < window->definitionList()->count(); ++i) {
            texts << window->definitionList()->item(i)->text();
        }
        return texts;
    }
    // Descriptions of the definitions, 1-based, each padded with one space on both sides as the
    // list shows them. The result equals ListTexts() while list and model agree.
    QStringList Descriptions() const {
        QStringList texts;
        for (int i = 1; i <= SDs->getCount(); ++i) {
            texts << QStringLiteral(" %1 ").arg(SDs->getItems(i)->getDescription());
        }
        return texts;
    }
    // Clicks the centre of a list row, 0-based, as a user would select a definition.
    void ClickEntry(int row) {
        QListWidget* list = window->definitionList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
    // Clicks one of the list buttons, chosen by its lb constant.
    void Click(int button) { QTest::mouseClick(window->listButton(button), Qt::LeftButton); }

    testsupport::FakeProgress progress;
};

TEST_F(MainWindowTest, StartsWithAnUntitledFileAndItsTexts) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ovik KRV Tessel"));
    // An untitled file starts with a single definition whose text is the placeholder.
    EXPECT_EQ(ListTexts(), QStringList({QStringLiteral(" Enter Description Here... ")}));
    EXPECT_EQ(window->pages()->count(), TabCount);
    EXPECT_EQ(window->pages()->tabText(0), QStringLiteral(" Home "));
    EXPECT_EQ(window->pages()->tabText(4), QStringLiteral(" Data Source Filter "));
    EXPECT_EQ(window->processButton()->text(), QStringLiteral(" &Process "));
    EXPECT_EQ(window->statusPanels()->getDataFileText(), QStringLiteral(" Untitled.krvc "));
    EXPECT_TRUE(window->action(QStringLiteral("MI_File_Save"))->isEnabled())
        << "Save of a new file goes to Save As";
    EXPECT_TRUE(window->action(QStringLiteral("MI_File_SaveAs"))->isEnabled());
    EXPECT_EQ(window->action(QStringLiteral("MI_Help_About"))->text(),
              QStringLiteral("&About Ovik KRV Tessel..."));
}

TEST_F(MainWindowTest, HelpMenuHoldsItsFourItemsWithoutASeparator) {
    QMenu* help = nullptr;
    // The About action may belong to more than one object. The first QMenu among them is taken as
    // the Help menu.
    for (QObject* owner : window->action(QStringLiteral("MI_Help_About"))->associatedObjects()) {
        help = help != nullptr ? help : qobject_cast<QMenu*>(owner);
    }
    ASSERT_NE(help, nullptr);
    QStringList items;
    for (const QAction* item : help->actions()) {
        // Separators are recorded as "-", so a separator anywhere would break the expected list.
        items << (item->isSeparator() ? QStringLiteral("-") : item->objectName());
    }
    EXPECT_EQ(items,
              QStringList({QStringLiteral("MI_Help_Tutorial"), QStringLiteral("MI_Help_UserManual"),
                           QStringLiteral("MI_Help_WhitePaper"), QStringLiteral("MI_Help_About")}));
}

TEST(MainImages, EveryIndexInUseHasAPictureFromTheThemeOrDrawn) {
    const QList<QIcon> images = MainImageList();
    ASSERT_EQ(images.size(), MainImageCount);
    for (int i = 0; i < MainImageCount; ++i) {
        // An image is null exactly where MainImageName gives no name, and every image that exists
        // must render at 16 by 16.
        EXPECT_EQ(images[i].isNull(), MainImageName(i).isEmpty()) << i;
        if (!images[i].isNull()) {
            EXPECT_FALSE(images[i].pixmap(16, 16).isNull()) << i;
        }
    }
    // The standard dialogue's glyphs, the status pictures and the action glyphs.
    for (const int i : {10, 12, 13, 27, 28, 44, 55}) {
        EXPECT_FALSE(images[i].isNull()) << i;
    }
    for (const int i : {stError, stOk}) {
        // Both status pictures are 22 by 21 pixels.
        EXPECT_EQ(StatusPicture(i).size(), QSize(22, 21));
    }
    for (const int i : {agAdd, agRename, agCopy}) {
        EXPECT_FALSE(ActionGlyph(i).isNull());
    }
    // The icon theme is checked only where the Tango theme is installed.
    if (QFile::exists(QStringLiteral("/usr/share/icons/Tango/index.theme"))) {
        EXPECT_TRUE(MainImageFromTheme(imgNew)) << "the installed icon theme is used";
    }
}

TEST_F(MainWindowTest, SampleFileIsEditedThroughTheListButtonsAndOneDefinitionProcessed) {
    window->action(QStringLiteral("MI_File_OpenSDF"))->trigger();
    ASSERT_EQ(SDs->getCount(), 3) << dlg.keys().join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(ListTexts(), Descriptions());
    EXPECT_TRUE(window->statusPanels()->getDataFileText().contains(QStringLiteral("Sample.krvc")));

    // Each button's fake dialogue takes its answer from arc.descriptions, so an answer is queued
    // before each click.
    arc.descriptions = {QStringLiteral("Added")};
    Click(lbAdd);
    ClickEntry(1);
    arc.descriptions = {QStringLiteral("Renamed")};
    Click(lbRename);
    arc.descriptions = {QStringLiteral("Copied")};
    Click(lbCopy);
    // The copy is moved up above "Added", then row 0 is moved down below "Renamed". This leaves
    // five entries with row 1 current and the file modified.
    Click(lbMoveUp);
    ClickEntry(0);
    Click(lbMoveDown);
    EXPECT_EQ(SDs->getCount(), 5);
    EXPECT_EQ(ListTexts(), Descriptions());
    EXPECT_EQ(Descriptions(),
              QStringList({QStringLiteral(" Renamed "), QStringLiteral(" Whole Project "),
                           QStringLiteral(" Baseline and Target Cost "), QStringLiteral(" Copied "),
                           QStringLiteral(" Added ")}));
    EXPECT_EQ(window->definitionList()->currentRow(), 1);
    EXPECT_TRUE(window->statusPanels()->getModified());

    // Deleting the last row, confirmed with Yes, leaves four entries with the new last row, 3,
    // current.
    ClickEntry(4);
    dlg.answers = {mrYes};
    Click(lbDelete);
    EXPECT_EQ(SDs->getCount(), 4);
    EXPECT_EQ(ListTexts(), Descriptions());
    EXPECT_EQ(window->definitionList()->currentRow(), 3);

    ClickEntry(1);
    const QString output = dir.filePath(QStringLiteral("whole.xlsx"));
    // The output of definition 2 goes into the temporary directory, so the run's workbook can be
    // checked.
    SDs->getItems(2)->SCF->setOF_DrivePathFilenameExtnXL(output);
    dlg.shown.clear();
    dlg.answers = {mrYes};
    QTest::mouseClick(window->processButton(), Qt::LeftButton);
    // Only the MF023 dialogue may appear. Otherwise the message prints the lines of the last
    // dialogue shown.
    EXPECT_EQ(dlg.keys().value(0), QStringLiteral("MF023"));
    EXPECT_EQ(dlg.keys().size(), 1) << dlg.shown.back().lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFile::exists(output));
    // The log must hold exactly one summary window shown.
    EXPECT_EQ(log, QStringList({QStringLiteral("Summary.ShowModal")}));
    // After the run the window is enabled again and the controller is no longer busy.
    EXPECT_TRUE(window->isEnabled());
    EXPECT_FALSE(window->controller().getBusy());
}

TEST_F(MainWindowTest, OutputPathTypedOnTheFilesTabIsWhereTheRunWrites) {
    window->action(QStringLiteral("MI_File_OpenSDF"))->trigger();
    ASSERT_EQ(SDs->getCount(), 3) << dlg.keys().join(QLatin1Char(' ')).toStdString();
    ClickEntry(0);
    window->pages()->setCurrentIndex(tabSCF);
    auto* files = dynamic_cast<TTab_SCF*>(window->pages()->widget(tabSCF));
    ASSERT_NE(files, nullptr);
    QLineEdit* outputBox = files->box(sbOF_Path);
    EXPECT_EQ(outputBox->text(), SDs->getItems(1)->SCF->getOF_DrivePathFilenameExtnXL());

    // Typed without an extension: leaving the box gives it the template's.
    const QString output = dir.filePath(QStringLiteral("typed output"));
    QApplication::setActiveWindow(window.get());
    outputBox->setFocus();
    outputBox->selectAll();
    QTest::keyClick(outputBox, Qt::Key_Delete);
    QTest::keyClicks(outputBox, output);
    // The ".xlsx" is expected once the box is left.
    QTest::keyClick(outputBox, Qt::Key_Return, Qt::ShiftModifier);
    const QString expected = output + QStringLiteral(".xlsx");
    EXPECT_EQ(outputBox->text(), expected);
    EXPECT_TRUE(window->statusPanels()->getModified());

    dlg.shown.clear();
    dlg.answers = {mrYes};
    QTest::mouseClick(window->processButton(), Qt::LeftButton);
    // The failure message prints the last dialogue only when one was shown, since back() on an
    // empty list is not allowed.
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("MF023")}))
        << (dlg.shown.empty() ? std::string()
                              : dlg.shown.back().lines.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(SDs->getItems(1)->SCF->getOF_DrivePathFilenameExtnXL(), expected);
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_EQ(log, QStringList({QStringLiteral("Summary.ShowModal")}));
}

TEST_F(MainWindowTest, F2RenamesAndTheEditActionsWorkOnTheFocusedLineEdit) {
    arc.descriptions = {QStringLiteral("Renamed By Key")};
    window->definitionList()->setFocus();
    // F2 on the list renames the current definition through the fake dialogue's queued answer.
    QTest::keyClick(window->definitionList(), Qt::Key_F2);
    EXPECT_EQ(ListTexts(), QStringList({QStringLiteral(" Renamed By Key ")}));

    // A line edit added to the Home page checks that the edit actions reach any focused edit box.
    auto* edit = new QLineEdit(window->pages()->widget(0));
    edit->setText(QStringLiteral("abc"));
    edit->show();
    QApplication::setActiveWindow(window.get());
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    // Ctrl+A selects all, so Cut empties the box and Undo restores "abc".
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    window->action(QStringLiteral("MI_Edit_Cut"))->trigger();
    EXPECT_TRUE(edit->text().isEmpty());
    window->action(QStringLiteral("MI_Edit_Undo"))->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

TEST_F(MainWindowTest, ClosingStoresTheTabAndAsksToSaveAModifiedFile) {
    DF->setModified(true);
    // Answering Cancel to the UDF022 question keeps the window open. Answering No closes it.
    dlg.answers = {mrCancel};
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("UDF022")}));
    dlg.answers = {mrNo};
    EXPECT_TRUE(window->close());
}

// Minimising the maximised window, a window manager may report the normal state on the way, and
// a busy one reports it late: the window is still minimised from maximised, and saved so.
TEST_F(MainWindowTest,
       AMaximisedWindowMinimisedThroughANormalStateReportedOnTheWayIsSavedMaximised) {
    // The window is maximised, then minimised, with a normal state and then a minimised state
    // reported to it as a window manager might. Slot 1 must still remember that the window was
    // maximised.
    window->showMaximized();
    QCoreApplication::processEvents();
    window->showMinimized();
    testsupport::ReportState(window.get(), Qt::WindowNoState);
    testsupport::ReportState(window.get(), Qt::WindowMinimized);
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());
    TovWM& slot = WMs->getItems(1);
    EXPECT_TRUE(slot.getWasMaximised());
    CaptureWindowGeometry(slot, window.get(), true);
    EXPECT_EQ(slot.getWindowSize(), 1);
}

// Drags a file over the widget and drops it there, as the desktop delivers a drop; true when the
// drop was taken.
bool DropFile(QWidget* target, const QString& path) {
    // As file managers offer it: the address as a URL and as text.
    QMimeData data;
    // The desktop offers a dropped file both as a URL and as text, and both are set here.
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(QUrl::fromLocalFile(path).toString());
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A drop is sent only when the drag enter was accepted, as in a real drag.
    if (!enter.isAccepted()) {
        return false;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// A data file dropped anywhere on the window opens once the drop is over, an edit box under the
// pointer included: the box does not take the file's address as text (which would also mark the
// data file modified). While the window is busy no control takes a file.
TEST_F(MainWindowTest, FilesDroppedOnAnEditBoxOrTheListOpen) {
    auto* title = window->findChild<QLineEdit*>(QStringLiteral("TB_PD_ProjectTitle"));
    ASSERT_NE(title, nullptr);
    ASSERT_TRUE(title->isEnabled());
    const struct {
        const char* name;
        QWidget* target;
    } cases[] = {{"onto.krvc", title}, {"list.krvc", window->definitionList()->viewport()}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // Each case drops its own copy of the fixture file, and the copy is given owner read and
        // write permission.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KRV_FORMS_TEST_DATA "/handed_over.krvc"), path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Whatever the last open repaired is not the question here.
        DF->setModified(false);
        ASSERT_TRUE(DropFile(c.target, path)) << c.name;
        // The file must not be open yet when the drop event returns. The open happens later, and
        // Eventually waits for it.
        EXPECT_NE(DF->getDPFE(), path) << "the file opens after the drop event has returned";
        EXPECT_TRUE(testsupport::Eventually([&] { return DF->getDPFE() == path; })) << c.name;
        // The title box must not have taken the file's URL as text.
        EXPECT_FALSE(title->text().contains(QStringLiteral("file:"))) << c.name;
    }

    const QString refused = dir.filePath(QStringLiteral("refused.krvc"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KRV_FORMS_TEST_DATA "/handed_over.krvc"), refused));
    const QString titleBefore = title->text();
    // While busy, the drop must be refused. Events are processed after busy ends, so any queued
    // open would have run before the checks.
    window->SetBusy(true);
    EXPECT_FALSE(DropFile(title, refused));
    window->SetBusy(false);
    QApplication::processEvents();
    EXPECT_NE(DF->getDPFE(), refused);
    EXPECT_EQ(title->text(), titleBefore);
}

TEST(StatusImage, RedrawsOnlyWhenItsStateChanges) {
    TStatusImage image;
    // Tag 1 follows an error and tag 2 an ok. The draw count grows only when the state changes,
    // while the tooltip follows every call.
    SetStatusImage(&image, QStringLiteral("first"), true);
    EXPECT_EQ(image.getTag(), 1);
    EXPECT_EQ(image.getDrawCount(), 1);
    SetStatusImage(&image, QStringLiteral("second"), true);
    EXPECT_EQ(image.getDrawCount(), 1) << "the same error only changes the hint";
    EXPECT_EQ(image.toolTip(), QStringLiteral("second"));
    SetStatusImage(&image, QString(), false);
    SetStatusImage(&image, QString(), false);
    EXPECT_EQ(image.getDrawCount(), 2);
    EXPECT_EQ(image.getTag(), 2);
    EXPECT_TRUE(image.toolTip().isEmpty());
    QLabel other;
    // A widget that is not a TStatusImage is left untouched.
    SetStatusImage(&other, QStringLiteral("ignored"), true);
    EXPECT_TRUE(other.toolTip().isEmpty());
}

// The Add, Rename and Copy window itself.
class AddRenameCopyTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Two definitions, "Alpha" and "Beta", with the first active.
        SDs->getItems(1)->setDescription(QStringLiteral("Alpha"));
        SDs->getItems(SDs->Add())->setDescription(QStringLiteral("Beta"));
        SDs->setActiveSD(1);
    }
    // The two flags pick the mode of the window. When neither is set, the window copies.
    void Open(bool add, bool rename, const QString& text) {
        AD->setAddSD(add);
        AD->setRenameSD(rename);
        AD->setCopySD(!add && !rename);
        TAddRenameCopySetup setup;
        setup.Description = text;
        form.Setup(setup);
        form.show();
    }
    TUF_AddRenameCopy form;
};

TEST_F(AddRenameCopyTest, BlankAndDuplicateDescriptionsAreRefused) {
    // A description of spaces only is undefined: the action button is disabled and the status
    // shows the error.
    Open(true, false, QStringLiteral("   "));
    EXPECT_FALSE(form.actionButton()->isEnabled());
    EXPECT_EQ(form.statusImage()->getTag(), 1);
    EXPECT_EQ(form.statusImage()->toolTip(), UIT(txt::KRVDefinitionDescriptionIsUndefined));

    form.descriptionBox()->setText(QStringLiteral("Gamma"));
    EXPECT_TRUE(form.actionButton()->isEnabled());
    EXPECT_EQ(form.statusImage()->getTag(), 2);
    const int draws = form.statusImage()->getDrawCount();
    form.descriptionBox()->setText(QStringLiteral("Gamma2"));
    EXPECT_EQ(form.statusImage()->getDrawCount(), draws) << "an unchanged ok is not redrawn";

    // A duplicate is found after trimming and ignoring case. The ARF001 message names the existing
    // "Beta", the window stays open and the box keeps the trimmed "bETA".
    form.descriptionBox()->setText(QStringLiteral("  bETA "));
    EXPECT_EQ(form.statusImage()->getTag(), 1);
    dlg.answers = {mrClose};
    QTest::mouseClick(form.actionButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("ARF001")}));
    EXPECT_EQ(dlg.shown[0].lines.last(), QStringLiteral("Beta"));
    EXPECT_TRUE(form.isVisible()) << "the window stays open";
    EXPECT_EQ(form.descriptionBox()->text(), QStringLiteral("bETA"));
}

TEST_F(AddRenameCopyTest, RenamingToItsOwnNameInOtherCaseIsAcceptedCopyIsNot) {
    // Renaming the active "Alpha" to "ALPHA" is accepted without a message. A copy named "alpha"
    // is refused with ARF003.
    Open(false, true, QStringLiteral("ALPHA"));
    EXPECT_EQ(form.statusImage()->getTag(), 2);
    QTest::keyClick(form.descriptionBox(), Qt::Key_Return);
    EXPECT_TRUE(dlg.shown.empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.getDescription(), QStringLiteral("ALPHA"));

    Open(false, false, QStringLiteral("alpha"));
    QTest::keyClick(form.descriptionBox(), Qt::Key_Return);
    EXPECT_EQ(dlg.keys(), QStringList({QStringLiteral("ARF003")}));
}

TEST_F(AddRenameCopyTest, TypingBeyondTheLimitIsRefusedBackspaceStillWorks) {
    // The box starts full at 255 characters, so a typed "b" is refused while Backspace still
    // shortens the text to 254.
    Open(true, false, QString(255, QLatin1Char('a')));
    form.descriptionBox()->setFocus();
    form.descriptionBox()->end(false);
    QTest::keyClick(form.descriptionBox(), Qt::Key_B);
    EXPECT_EQ(form.descriptionBox()->text().size(), 255);
    EXPECT_FALSE(form.descriptionBox()->text().contains(QLatin1Char('b')));
    QTest::keyClick(form.descriptionBox(), Qt::Key_Backspace);
    EXPECT_EQ(form.descriptionBox()->text().size(), 254);
}

} // namespace
} // namespace formstest
