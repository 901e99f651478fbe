#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

// The names a save gives the files it makes beside the file it replaces, NAME: written and read
// here only, so that the saves and the clean-up of what killed saves leave behind agree on them.
//   .NAME.krvsave-lock                 the lock every save of NAME holds (SaveLock)
//   .NAME.krvsave-PID-RANDOM           a save's locked temporary file (SaveTemp); RANDOM is eight
//                                      lowercase hexadecimal digits
//   TEMP.zip                           the archive a library writes beside it
//   TEMP.zip.XXXXXX                    that library's own temporary file (six letters or digits)
//   TEMP.owner                         who runs the save, where the file system offers no lock
//                                      (SaveOwner.h)
//   TEMP.owner.new                     that record while it is written, renamed to TEMP.owner
//                                      once whole
//   TEMP.aside-TAG.RANDOM              a file the save put aside (PutAside); RANDOM is eight
//                                      lowercase hexadecimal digits, drawn when the name is
//                                      made, so that no one can make the name before the save
//   TEMP.absent-TAG.RANDOM             the mark of a name the save found empty
//   TEMP.replaced-KEY                  made just before the save exchanges TEMP with the file it
//                                      replaces, KEY naming that file (fileKey): TEMP holding
//                                      that file says that the exchange was made, and the save
//                                      stood
// (Saves of earlier versions named those without ".RANDOM": such leftovers are still read.)
namespace platform::savenames {

inline constexpr const char* kArchiveSuffix = ".zip";

// A file name as the system takes it.
inline QByteArray native(const QString& name) {
    return QFile::encodeName(name);
}

QString lockName(const QString& target);
QString tempName(const QString& target, pid_t pid, quint32 random);
QString ownerName(const QString& temp);
QString ownerDraftName(const QString& temp);
QString asideName(const QString& temp, const QString& tag, quint32 random);
QString absentMarkName(const QString& temp, const QString& tag, quint32 random);
QString replacedMarkName(const QString& temp, const QString& key);
// A file as a mark names it: the moment it was last written (nanoseconds) and its size, in
// decimal with a dot between. A save's new file, written while it runs, never has the key of the
// file it replaces; the key outlives a copy of the folder that keeps the files' times.
QString fileKey(const struct stat& info);

// What a name in the folder of a target is to the saves of that target.
struct SaveName {
    enum class Kind {
        None,     // no name of its saves (the lock among them: it is no leftover)
        Temp,     // a save's temporary file
        Made,     // what a library made beside a temporary file, or its owner record
        Aside,    // a file put aside
        Absent,   // the mark of a name found empty
        Replaced, // the mark of the file a save exchanged its temporary file with
    };
    Kind kind = Kind::None;
    QByteArray temp; // the name of the temporary file it goes with
    QString tag;     // of Aside and Absent; the file's key of Replaced
};
// name and target are file names (native encoding for name); a name that only begins like one a
// save makes is None.
SaveName parseSaveName(const QByteArray& name, const QString& target);

} // namespace platform::savenames
