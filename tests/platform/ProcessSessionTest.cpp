#include "platform/ProcessSession.h"

#include "support/Eventually.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <unistd.h>

namespace {

// A process table laid out as /proc, holding the stat lines given.
class ProcessStatTable {
public:
    void add(const char* entry, const QByteArray& stat) {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QString::fromLatin1(entry)));
        QFile file(dir_.filePath(QString::fromLatin1(entry) + QStringLiteral("/stat")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(stat);
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The fields after the name are the state, the parent, the process group and the session.
TEST(ProcessSession, ListsTheProcessesOfTheSessionWhateverTheirGroupOrName) {
    ProcessStatTable table;
    table.add("700", "700 (soffice) S 1 700 700 0 -1");
    table.add("701", "701 (soffice.bin) R 700 700 700 0 -1");
    table.add("702", "702 (helper) S 701 702 700 0 -1");       // its own group
    table.add("703", "703 (a) S (b) 700) S 701 703 700 0 -1"); // a name with ") S ("
    table.add("704", "704 (ended) Z 700 700 700 0 -1");        // waits to be collected
    table.add("705", "705 (dying) X 1 700 700 0 -1");
    table.add("800", "800 (other) S 1 800 800 0 -1");    // another session
    table.add("801", "801 (other) S 1 800 7000 0 -1");   // a session id that begins alike
    table.add("self", "700 (soffice) S 1 700 700 0 -1"); // not a process number
    table.add("706", "706 soffice S 1 700 700");         // no name in parentheses
    table.add("707", "707 (short) S 1");                 // cut short
    table.add("708", "708 (odd) S x 700 700 0 -1");      // a parent that is no number
    std::vector<platform::SessionProcess> found = platform::sessionProcesses(table.path(), 700);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.pid < b.pid; });
    EXPECT_EQ(found, (std::vector<platform::SessionProcess>{{700, 1, false},
                                                            {701, 700, false},
                                                            {702, 701, false},
                                                            {703, 701, false},
                                                            {704, 700, true},
                                                            {705, 1, true}}));
    EXPECT_TRUE(platform::sessionProcesses(table.path(), 999).empty());
}

// The parent of the process pid and whether it ended (a zombie), from its stat line; a parent of 0
// when the process is gone.
platform::SessionProcess processAt(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return {pid, 0, false};
    }
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 1).simplified().split(' ');
    if (fields.size() < 2) {
        return {pid, 0, false};
    }
    const char state = fields[0].isEmpty() ? '?' : fields[0].at(0);
    return {pid, fields[1].toLongLong(), state == 'Z' || state == 'X'};
}

// The children of this process that ended and wait to be collected.
QList<qint64> endedChildren() {
    QList<qint64> ended;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numeric = false;
        const platform::SessionProcess process = processAt(entry.toLongLong(&numeric));
        if (numeric && process.parent == ::getpid() && process.ended) {
            ended << process.pid;
        }
    }
    return ended;
}

// A process orphaned while its session ends becomes this process's child. One that had moved to a
// session of its own (as a desktop opener's detached child does) is not ended with the session and
// outlives it: once it ends it is collected, and no zombie of it stays.
TEST(ProcessSession, AnOrphanThatLeftTheSessionIsCollectedOnceItEnds) {
    QTemporaryDir dir;
    const QString detachedPid = dir.filePath(QStringLiteral("detached"));
    const QString end = dir.filePath(QStringLiteral("end"));
    const QList<qint64> endedBefore = endedChildren();
    QProcess leader;
    leader.setProgram(QStringLiteral("/bin/sh"));
    // The detached process writes its id once it is in a session of its own and runs until the
    // file `end` appears; the leader runs until it is ended.
    leader.setArguments(
        {QStringLiteral("-c"),
         QStringLiteral("perl -e 'use POSIX; POSIX::setsid() > 0 or exit 1;"
                        " open(my $f, \">\", \"$ARGV[0].new\") or exit 1; print $f \"$$\\n\";"
                        " close($f); rename(\"$ARGV[0].new\", $ARGV[0]);"
                        " select(undef, undef, undef, 0.01) until -e $ARGV[1]' \"$1\" \"$2\" &\n"
                        "while :; do sleep 0.05; done"),
         QStringLiteral("sh"), detachedPid, end});
    leader.setChildProcessModifier([] { ::setsid(); });
    leader.start();
    ASSERT_TRUE(leader.waitForStarted(30000)) << leader.errorString().toStdString();
    const qint64 session = leader.processId();
    ASSERT_TRUE(testsupport::Eventually([&] { return QFileInfo::exists(detachedPid); }, 60000));
    QFile pidFile(detachedPid);
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const qint64 detached = pidFile.readAll().trimmed().toLongLong();
    ASSERT_GT(detached, 0);

    EXPECT_TRUE(platform::endSession(session, 60000));
    EXPECT_TRUE(leader.waitForFinished(30000));
    // Adopted when its parent, the leader, was ended: it still runs.
    EXPECT_EQ(processAt(detached).parent, qint64(::getpid()));
    EXPECT_FALSE(processAt(detached).ended);

    QFile ending(end);
    ASSERT_TRUE(ending.open(QIODevice::WriteOnly));
    ending.close();
    EXPECT_TRUE(testsupport::Eventually([&] { return processAt(detached).parent == 0; }, 60000))
        << "the detached process " << detached << " was not collected";
    EXPECT_EQ(endedChildren(), endedBefore);
}

} // namespace
