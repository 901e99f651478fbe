#include "platform/ProcessSession.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// A process table laid out as /proc, holding the stat lines given.
class ProcessTable {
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
    ProcessTable table;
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

} // namespace
