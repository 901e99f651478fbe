#include "workbook/ConvertedWorkbooks.h"

#include "platform/PrivateTempFolder.h"
#include "platform/save/FileWrite.h"
#include "workbook/ConversionFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

namespace workbook {

namespace {

thread_local ConvertedWorkbooks* innermost = nullptr;

} // namespace

ConvertedWorkbooks::ConvertedWorkbooks() : previous_(innermost) {
    innermost = this;
}

ConvertedWorkbooks::~ConvertedWorkbooks() {
    innermost = previous_;
}

// Named after the digest of the bytes: the same workbook, however it is named, is found again,
// and a workbook changed since it was converted is not.
QString ConvertedWorkbooks::pathOf(const QByteArray& xls) {
    if (!folder_) {
        folder_ = std::make_unique<platform::PrivateTempFolder>(QDir::tempPath(), kKeptFolder);
    }
    if (!folder_->isValid()) {
        return {};
    }
    return folder_->filePath(
        QString::fromLatin1(QCryptographicHash::hash(xls, QCryptographicHash::Sha256).toHex()) +
        QStringLiteral(".xlsx"));
}

QByteArray ConvertedWorkbooks::convertOnce(const QByteArray& xls,
                                           const std::function<QByteArray()>& convert) {
    ConvertedWorkbooks* kept = innermost;
    if (kept == nullptr) {
        return convert();
    }
    const QString path = kept->pathOf(xls);
    QFile file(path);
    if (!path.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray package = file.readAll();
        if (!package.isEmpty()) {
            return package;
        }
    }
    const QByteArray package = convert();
    // A package that cannot be kept is converted again when it is opened again.
    if (!path.isEmpty()) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
            !platform::writeAll(out, package)) {
            out.remove();
        }
    }
    return package;
}

} // namespace workbook
