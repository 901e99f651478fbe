#pragma once

#include <QByteArray>
#include <QString>

namespace workbook {

// Converts .xls workbooks to .xlsx packages and back with LibreOffice run headless. Every run has
// its own temporary folder (the input copy, the output and a private LibreOffice profile), a
// time limit, and leaves nothing behind whether it succeeds or fails; it first removes the folders
// of conversions whose program was killed (ConversionFolders.h). Failures raise
// workbook::Error with a description that says what is missing or what went wrong. While
// LibreOffice converts (it takes seconds) the thread's wait hook runs every slice (WaitHook.h): an
// exception it raises ends the conversion, LibreOffice with every process it started, and removes
// its temporary folder before it goes on. A LibreOffice that ends on its own, converted or not,
// has what it left running ended the same way; the ending too runs the wait hook.
class XlsConverter {
public:
    static constexpr int kDefaultTimeoutMs = 180000;

    // `program` is the soffice program to run; empty when LibreOffice is not installed.
    explicit XlsConverter(QString program = findLibreOffice(), int timeoutMs = kDefaultTimeoutMs);

    // The soffice program on the PATH, or an empty text.
    static QString findLibreOffice();
    // Whether the bytes are an .xls workbook protected by a password.
    static bool isPasswordProtectedXls(const QByteArray& bytes);
    // True when the bytes are a readable compound file holding a workbook stream ("Workbook", or
    // "Book" of older versions): only such a file is an .xls workbook worth converting.
    static bool holdsWorkbookStream(const QByteArray& bytes);

    bool available() const { return !program_.isEmpty(); }
    // The folder in which the temporary folders are made (default: the system's).
    void setTempRoot(const QString& folder) { tempRoot_ = folder; }

    // Opens an .xls workbook: returns the bytes of the equivalent .xlsx package.
    QByteArray toXlsx(const QString& xlsPath) const;
    // The same for the bytes of an .xls workbook read from `xlsPath` (named in messages).
    QByteArray toXlsx(const QByteArray& xlsBytes, const QString& xlsPath) const;
    // Saves an .xlsx package as an .xls workbook at the path (written through a temporary file
    // and a rename). Once the new file is in place the save stands: returns why a power cut may
    // undo it (its folder could not be flushed to the disk), else an empty text.
    QString toXls(const QByteArray& xlsxBytes, const QString& xlsPath) const;

private:
    QByteArray convert(const QByteArray& input, const QString& inputSuffix, const QString& filter,
                       const QString& outputSuffix, const QString& fileName) const;

    QString program_;
    int timeoutMs_;
    QString tempRoot_;
};

} // namespace workbook
