/*
 * Registers the program's data and backup file types for the current user: writes a
 * shared-mime-info package and a desktop entry under the user's data folder, then asks the desktop
 * database tools to reread them. A write failure raises platform::Exception naming the path and
 * stops the remaining steps; the refreshes never raise. The text builders only return file
 * contents, so they can be used without writing anything.
 */
#include "DataFileTypes.h"

#include "platform/Exception.h"
#include "platform/save/FileWrite.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

void writeFile(const QString& path, const QString& text) {
    const QString folder = QFileInfo(path).absolutePath();
    try {
        // The parent folder is made before the file, so a first registration on a fresh account
        // works; its failure names both the file and the folder.
        platform::makeFolders(folder);
    } catch (const platform::Exception& e) {
        throw platform::Exception(
            QStringLiteral("Unable to write %1: the folder %2 cannot be made: %3")
                .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(folder),
                     e.message()));
    }
    // Whatever replaceFileContents returns is discarded; its failures are rewrapped to name the
    // path in native separators.
    try {
        (void)platform::replaceFileContents(path, text.toUtf8());
    } catch (const platform::Exception& e) {
        throw platform::Exception(QStringLiteral("Unable to write %1: %2")
                                      .arg(QDir::toNativeSeparators(path), e.message()));
    }
}

QString xmlEscape(const QString& text) {
    // Escapes <, >, & and " so the comment text can sit inside the XML element.
    return text.toHtmlEscaped();
}

// Runs a desktop database tool when it is installed; its failure leaves the files in place for
// the next refresh, so it is not an error of the registration.
void refresh(const QString& tool, const QString& folder) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        return;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, {folder});
    // A tool that does not start within 5 s, or runs past 20 s and is killed with 2 s to exit, is
    // given up silently.
    if (!process.waitForStarted(5000)) {
        return;
    }
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(2000);
    }
}

} // namespace

QString DataHomeFolder() {
    QString home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored like an unset one, as the XDG base directory rules
    // require: for a home of /home/u the result is then /home/u/.local/share.
    if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
        home = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return home;
}

QString MimePackageFile() {
    return DataHomeFolder() + QStringLiteral("/mime/packages/ovik-krv-tessel.xml");
}

QString DesktopEntryFile() {
    return DataHomeFolder() + QStringLiteral("/applications/ovik-krv-tessel.desktop");
}

QString DesktopExecArgument(const QString& programPath) {
    // Inside the quotes ", `, $ and \ are escaped with a backslash; the value itself then
    // escapes every backslash once more; a % is written twice.
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            quoted += QLatin1Char('\\');
        }
        quoted += c;
    }
    // Every backslash, including those just added, is doubled: /opt/a$b becomes /opt/a\$b, then
    // /opt/a\\$b, which the entry's string unescaping turns back into /opt/a\$b and the Exec
    // quoting into /opt/a$b.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Doubled so that a path such as /x/50% is not read as a field code.
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString DataFileMimePackage() {
    QString mime = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n");
    mime += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2</comment>\n")
                .arg(QLatin1String(kDataFileMimeType),
                     xmlEscape(QStringLiteral("Ovik KRV Tessel Data File")));
    mime += QStringLiteral("    <glob pattern=\"*.krvc\"/>\n  </mime-type>\n");
    mime += QStringLiteral("  <mime-type type=\"%1\">\n    <comment>%2</comment>\n")
                .arg(QLatin1String(kBackupFileMimeType),
                     xmlEscape(QStringLiteral("Ovik KRV Tessel Backup Data File")));
    mime += QStringLiteral("    <glob pattern=\"*.~krvc\"/>\n");
    // Backups end in .~krvc alone or followed by a digit from 1 to 9, so the backup type gets ten
    // glob patterns in all.
    for (int n = 1; n <= 9; ++n) {
        mime += QStringLiteral("    <glob pattern=\"*.~krvc%1\"/>\n").arg(n);
    }
    mime += QStringLiteral("  </mime-type>\n</mime-info>\n");
    return mime;
}

QString DesktopEntry(const QString& programPath) {
    // The user's registration and the installed entry share one file name, so the user's copy
    // takes the installed one's place in the menus: it must be as complete (shown, with the icon).
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=Ovik KRV Tessel\n"
                          "Comment=Project S curves, histograms and summaries from task lists\n"
                          "Exec=%1 %f\nIcon=%2\nMimeType=%3;%4;\nTerminal=false\n"
                          "Categories=Office;ProjectManagement;\n")
        .arg(DesktopExecArgument(programPath), QLatin1String(kIconName),
             QLatin1String(kDataFileMimeType), QLatin1String(kBackupFileMimeType));
}

void RegisterDataFileTypes(const QString& programPath) {
    // The package is written before the entry and both before the refreshes, so the databases are
    // rebuilt from the new files; if the package fails, the entry is not touched.
    writeFile(MimePackageFile(), DataFileMimePackage());
    writeFile(DesktopEntryFile(), DesktopEntry(programPath));
    refresh(QStringLiteral("update-mime-database"), DataHomeFolder() + QStringLiteral("/mime"));
    refresh(QStringLiteral("update-desktop-database"),
            DataHomeFolder() + QStringLiteral("/applications"));
}
