// An .xls workbook is converted by LibreOffice, which takes seconds: the progress window keeps
// painting meanwhile and its Cancel ends the conversion, leaving nothing behind. The checks wait
// for the conversion to have started (its marker, its folder) rather than for a time, so they
// hold however fast LibreOffice is.
#include "engine/ovProcess.h"
#include "model/ovSD.h"
#include "platform/ProcessSession.h"
#include "services/Progress.h"
#include "services/TextIds.h"
#include "services/ovUIL.h"
#include "services_ui/F_Progress.h"
#include "support/ConversionWatch.h"
#include "support/FakeStdDlg.h"
#include "support/LibreOffice.h"
#include "support/ProgramGlobals.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <set>

namespace {

const QString kTemplateXls =
    QStringLiteral(KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template.xls");
const QString kTemplateXlsx =
    QStringLiteral(KRV_SHARE_DIR "/Templates/Ovik_KRV_Tessel_Template.xlsx");

// The processes whose command line names the folder.
QStringList ProcessesNaming(const QString& folder) {
    QStringList found;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        QFile cmdline(proc.next() + QStringLiteral("/cmdline"));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(folder.toUtf8())) {
            found << proc.fileName();
        }
    }
    return found;
}

// The sessions of the processes whose command line names the folder.
std::set<qint64> SessionsNaming(const QString& folder) {
    std::set<qint64> sessions;
    for (const QString& pid : ProcessesNaming(folder)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (stat.open(QIODevice::ReadOnly)) {
            const QByteArray line = stat.readAll();
            const QList<QByteArray> fields =
                line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
            if (fields.size() > 3) {
                sessions.insert(fields[3].toLongLong());
            }
        }
    }
    return sessions;
}

// What is left of the sessions in /proc, ended processes that wait to be collected too.
QStringList LeftOfSessions(const std::set<qint64>& sessions) {
    QStringList left;
    for (const qint64 session : sessions) {
        for (const platform::SessionProcess& process :
             platform::sessionProcesses(QStringLiteral("/proc"), session)) {
            left << QString::number(process.pid);
        }
    }
    return left;
}

QStringList EntriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The program's objects, the progress window in use and the conversions' temporary folders in a
// folder of the test's own, where nothing else is.
class ConversionScene {
public:
    ConversionScene() : previousProgress_(Progress()), previousTemp_(qgetenv("TMPDIR")) {
        setProgress(&progress);
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
    }
    ~ConversionScene() {
        setProgress(previousProgress_);
        qputenv("TMPDIR", previousTemp_);
    }
    ConversionScene(const ConversionScene&) = delete;
    ConversionScene& operator=(const ConversionScene&) = delete;

    bool converting() const {
        return !QDir(temp.path()).entryList({QStringLiteral("krv-convert-*")}).isEmpty();
    }
    QString lastLine() const {
        const QStringList lines = progress.getLines();
        return lines.isEmpty() ? QString() : lines.last();
    }
    void cancel() { QTest::mouseClick(progress.BBtn_Cancel, Qt::LeftButton); }

    testsupport::ProgramGlobals globals;
    testsupport::FakeStdDlg dlg;
    TUF_Progress progress;
    QTemporaryDir temp;

private:
    IProgress* previousProgress_;
    QByteArray previousTemp_;
};

TEST(XlsConversion, ProgressWindowPaintsDuringTheConversionAndCancelLeavesNothingBehind) {
    ASSERT_TRUE(QFile::exists(kTemplateXls));
    testsupport::StandInOffice office;
    office.prepare(kTemplateXls, kTemplateXlsx);
    office.hold();
    ConversionScene scene;

    bool shown = false;
    bool converting = false;
    QString line;
    testsupport::ConversionWatch watch(office, scene.progress, [&](int, bool shownOnScreen) {
        shown = shownOnScreen;
        converting = scene.converting();
        line = scene.lastLine();
        scene.cancel();
    });
    const bool imported =
        Process->ImportWorksheetNames(UIT(txt::TemplateFile_752), kTemplateXls, QString(), 2);

    EXPECT_FALSE(imported);
    EXPECT_TRUE(converting) << "the window was not serviced while the workbook was converted";
    EXPECT_TRUE(shown) << "the step line and Cancel were not painted during the conversion";
    EXPECT_TRUE(line.contains(QStringLiteral("Opening"))) << line.toStdString();
    EXPECT_EQ(scene.dlg.keys(), Texts({"UP016"})) << "reported as cancelled by the user";
    EXPECT_TRUE(EntriesOf(scene.temp.path()).isEmpty())
        << EntriesOf(scene.temp.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ProcessesNaming(scene.temp.path()).isEmpty()) << "the converter still runs";
}

// Cancel returns once every process the conversion started has ended, also a helper that left the
// converter's process group.
TEST(XlsConversion, CancelReturnsOnceEveryProcessTheConversionStartedHasEnded) {
    ASSERT_TRUE(QFile::exists(kTemplateXls));
    testsupport::StandInOffice office;
    office.prepare(kTemplateXls, kTemplateXlsx);
    office.hold();
    office.startHelpers();
    ConversionScene scene;
    bool helper = false;
    std::set<qint64> sessions;
    testsupport::ConversionWatch watch(office, scene.progress, [&](int conversion, bool) {
        const QDeadlineTimer deadline(60000);
        while (!office.helperStarted(conversion) && !deadline.hasExpired()) {
            QTest::qWait(20);
        }
        helper = office.helperStarted(conversion);
        sessions = SessionsNaming(scene.temp.path());
        scene.cancel();
    });
    const bool imported =
        Process->ImportWorksheetNames(UIT(txt::TemplateFile_752), kTemplateXls, QString(), 2);

    EXPECT_FALSE(imported);
    EXPECT_TRUE(helper) << "the helper did not start";
    EXPECT_EQ(scene.dlg.keys(), Texts({"UP016"}));
    EXPECT_TRUE(ProcessesNaming(scene.temp.path()).isEmpty()) << "a process still runs";
    EXPECT_FALSE(sessions.empty());
    EXPECT_EQ(LeftOfSessions(sessions), QStringList());
}

// LibreOffice itself starts helper processes: Cancel ends every one of them. Cancel is pressed
// once the conversion is under way (its folder is there while the program waits for it).
TEST(XlsConversion, CancelEndsLibreOfficeWithEveryProcessItStarted) {
    if (!testsupport::LibreOfficeInstalled()) {
        GTEST_SKIP() << "LibreOffice is not installed";
    }
    ConversionScene scene;
    QString line;
    std::set<qint64> sessions;
    QTimer watch;
    // Cancel is pressed once LibreOffice runs: its folder comes before its process does.
    const QDeadlineTimer sessionDeadline(60000);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (scene.converting() && line.isEmpty()) {
            sessions = SessionsNaming(scene.temp.path());
            if (sessions.empty() && !sessionDeadline.hasExpired()) {
                return;
            }
            line = scene.lastLine();
            scene.cancel();
        }
    });
    watch.start(20);
    const bool imported =
        Process->ImportWorksheetNames(UIT(txt::TemplateFile_752), kTemplateXls, QString(), 2);
    watch.stop();
    if (imported && line.isEmpty()) {
        GTEST_SKIP() << "LibreOffice converted before the window was serviced: nothing to cancel";
    }

    EXPECT_FALSE(imported);
    EXPECT_TRUE(line.contains(QStringLiteral("Opening"))) << line.toStdString();
    EXPECT_EQ(scene.dlg.keys(), Texts({"UP016"}));
    EXPECT_TRUE(EntriesOf(scene.temp.path()).isEmpty())
        << EntriesOf(scene.temp.path()).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(ProcessesNaming(scene.temp.path()).isEmpty()) << "LibreOffice still runs";
    // Not even an ended process of LibreOffice is left for the system to collect.
    EXPECT_FALSE(sessions.empty());
    EXPECT_EQ(LeftOfSessions(sessions), QStringList());
}

} // namespace
