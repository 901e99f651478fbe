#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace platform {
class PrivateTempFolder;
}

namespace workbook {

// While one lives, each .xls workbook opened on its thread is converted once: opened again with
// the same bytes, it takes the package its first conversion made. A run opens each input workbook
// twice (to check it, then to use it), and LibreOffice takes seconds for each conversion. The
// packages are kept on disk, in a temporary folder of its own that goes with it, never in memory.
class ConvertedWorkbooks {
public:
    ConvertedWorkbooks();
    ~ConvertedWorkbooks();
    ConvertedWorkbooks(const ConvertedWorkbooks&) = delete;
    ConvertedWorkbooks& operator=(const ConvertedWorkbooks&) = delete;

    // The package converted from the .xls bytes: the one the thread's innermost ConvertedWorkbooks
    // keeps, else the one `convert` makes (kept from then on, where it can be).
    static QByteArray convertOnce(const QByteArray& xls,
                                  const std::function<QByteArray()>& convert);

private:
    QString pathOf(const QByteArray& xls);

    ConvertedWorkbooks* previous_;
    std::unique_ptr<platform::PrivateTempFolder> folder_; // made for the first package kept
};

} // namespace workbook
