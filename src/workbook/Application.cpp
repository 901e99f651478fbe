/*
 * Opens workbook files: reads the whole file, tells the kind of file from its leading bytes, then
 * decrypts or converts it into a package, and wraps that in a model. Workbooks::open registers the
 * model in the shared application state and makes it active. Application::range and activeWorkbook
 * read through that weak active link, and quit closes every model. Window reads or clears the
 * panes of the model's active worksheet.
 */
#include "workbook/Application.h"

#include "workbook/Error.h"
#include "workbook/detail/Hooks.h"
#include "workbook/detail/WorkbookModel.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <new>

namespace workbook {

namespace {

const char kZipMagic[] = "PK\x03\x04";
const char kOleMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Whether a compound file holds an encrypted OOXML package: its directory names the
// "EncryptionInfo" stream (UTF-16LE).
bool holdsEncryptedPackage(const std::string& bytes) {
    // Built once, each ASCII character followed by a zero byte; the search runs over all the
    // file's bytes, so a match anywhere counts.
    static const std::string name = [] {
        std::string utf16;
        for (const char c : std::string("EncryptionInfo")) {
            utf16 += c;
            utf16 += '\0';
        }
        return utf16;
    }();
    return bytes.find(name) != std::string::npos;
}

QString describeForeignContent(const std::string& bytes) {
    // At most the first 512 bytes, lowered through unsigned char so bytes above 127 are passed to
    // tolower safely.
    std::string head = bytes.substr(0, 512);
    std::transform(head.begin(), head.end(), head.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    // The listed characters are a set: any mix of them at the start is skipped.
    const size_t start = head.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    const std::string lead = start == std::string::npos ? std::string() : head.substr(start);
    // Tested before XML, so an HTML page starting with "<" is not reported as XML.
    if (lead.rfind("<!doctype html", 0) == 0 || lead.rfind("<html", 0) == 0 ||
        head.find("<html") != std::string::npos) {
        return QStringLiteral("it holds an HTML page");
    }
    if (lead.rfind("<?xml", 0) == 0 || lead.rfind("<", 0) == 0) {
        return QStringLiteral("it holds an XML document");
    }
    // Tested on the raw bytes, so any leading whitespace keeps a PDF from being named.
    if (bytes.rfind("%PDF", 0) == 0) {
        return QStringLiteral("it holds a PDF document");
    }
    return QStringLiteral("its content is not a known workbook format");
}

std::shared_ptr<detail::WorkbookModel> openModel(const QString& path, const QString& password) {
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // The missing-file message gives the full path; later messages give only the file name.
    if (!QFileInfo(path).isFile()) {
        throw Error(kRejectedReference,
                    QStringLiteral("The file %1 could not be found.").arg(path));
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw Error(
            kRejectedReference,
            QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()));
    }
    // Read straight into the bytes the package keeps: a workbook of megabytes is not held twice
    // (fresh memory is a large part of opening it).
    std::string bytes;
    // A size of 0 skips the sized read; a short read or -1 shrinks the buffer to what arrived.
    if (const qint64 size = file.size(); size > 0) {
        bytes.resize(size_t(size));
        const qint64 got = file.read(bytes.data(), size);
        bytes.resize(size_t(std::max<qint64>(got, 0)));
    }
    if (!file.atEnd()) {
        bytes += file.readAll().toStdString(); // a file that grew while it was read
    }
    file.close();
    if (bytes.empty()) {
        throw Error(kRejectedReference,
                    QStringLiteral("The file %1 is empty; it is not a workbook.").arg(name));
    }
    // A file shorter than eight bytes compares unequal here and falls to the next test.
    if (bytes.compare(0, 8, kOleMagic, 8) == 0) {
        if (holdsEncryptedPackage(bytes)) {
            std::optional<std::string> plain = detail::decryptPackage(bytes, password);
            // A null result from decryptPackage is always reported as a wrong password.
            if (!plain) {
                throw Error(
                    kRejectedReference,
                    QStringLiteral("The password supplied for %1 is not correct.").arg(name));
            }
            bytes = std::move(*plain);
        } else {
            bytes = detail::convertXlsToXlsx(path, bytes, password);
        }
    } else if (bytes.compare(0, 4, kZipMagic, 4) != 0) {
        throw Error(kRejectedReference, QStringLiteral("The file %1 is not an Excel workbook: %2.")
                                            .arg(name, describeForeignContent(bytes)));
    }
    auto package = std::make_unique<detail::Package>(std::move(bytes), name);
    return std::make_shared<detail::WorkbookModel>(std::move(package), path);
}

} // namespace

// Only memory exhaustion is turned into an Error; other exceptions pass through, and nothing is
// registered unless opening succeeded.
Workbook Workbooks::open(const QString& path, const QString& password) const {
    std::shared_ptr<detail::WorkbookModel> model;
    try {
        model = openModel(path, password);
    } catch (const std::bad_alloc&) {
        throw Error(kRejectedReference,
                    QStringLiteral("There was not enough memory to open the workbook %1.")
                        .arg(QFileInfo(path).fileName()));
    }
    model->application = state_.get();
    state_->workbooks.push_back(model);
    state_->active = model;
    return Workbook(model);
}

int Workbooks::count() const {
    return int(state_->workbooks.size());
}

// Indices are 1-based: 1 to count().
Workbook Workbooks::item(int index) const {
    if (index < 1 || index > count()) {
        throw Error(kSubscriptOutOfRange, QStringLiteral("Subscript out of range."));
    }
    return Workbook(state_->workbooks[size_t(index - 1)]);
}

Application::Application() : state_(std::make_shared<detail::ApplicationState>()) {}

Application::~Application() {
    quit();
}

Workbook Application::activeWorkbook() const {
    // The active link is weak: an expired model or one closed since is reported as no workbook
    // open.
    std::shared_ptr<detail::WorkbookModel> model = state_->active.lock();
    if (!model || !model->isOpen()) {
        throw Error(kGenericFailure, QStringLiteral("No workbook is open."));
    }
    return Workbook(model);
}

Range Application::range(const QString& cell1, const QString& cell2) const {
    const Workbook workbook = activeWorkbook();
    return workbook.activeSheet().range(cell1, cell2);
}

// Each model is closed before the list is cleared, so Workbook objects still holding one see it
// closed.
void Application::quit() {
    for (const auto& model : state_->workbooks) {
        model->close();
    }
    state_->workbooks.clear();
    state_->active.reset();
}

bool Window::freezePanes() const {
    model_->ensureOpen();
    const int sheet = model_->activeWorksheet();
    // The value chargeTo returns is held until the function returns; a negative sheet yields false
    // without reading any sheet.
    const auto charged = model_->chargeTo(sheet);
    return sheet >= 0 && model_->sheet(sheet).frozenPanes();
}

bool Window::split() const {
    model_->ensureOpen();
    const int sheet = model_->activeWorksheet();
    const auto charged = model_->chargeTo(sheet);
    return sheet >= 0 && model_->sheet(sheet).splitPanes();
}

void Window::setSplit(bool on) const {
    model_->ensureOpen();
    const int sheet = model_->activeWorksheet();
    const auto charged = model_->chargeTo(sheet);
    // Turning a split on always throws, after the open check; turning it off with no active
    // worksheet does nothing.
    if (on) {
        throw Error(kGenericFailure, QStringLiteral("Splitting a window is not supported."));
    }
    if (sheet >= 0) {
        model_->sheet(sheet).removePanes();
    }
}

} // namespace workbook
