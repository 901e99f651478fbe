#pragma once

#include "workbook/Worksheet.h"

#include <QString>
#include <memory>

namespace workbook {

namespace detail {
class WorkbookModel;
}

// SaveAs file formats.
enum class FileFormat { Xlsx = 51, Xlsm = 52, Xls = 56 };

// The worksheets of a workbook in tab order, hidden ones included.
class Worksheets {
public:
    explicit Worksheets(std::shared_ptr<detail::WorkbookModel> model) : model_(std::move(model)) {}
    int count() const;
    // 1-based; outside 1..count raises "subscript out of range".
    Worksheet item(int index) const;
    // By name, as SheetNameIndex finds it: named so exactly, else in another case or
    // normalization; a missing name raises "subscript out of range".
    Worksheet item(const QString& name) const;
    // The 1-based index of the worksheet the name finds (SheetNameIndex), 0 when none.
    int indexOf(const QString& name) const;

private:
    std::shared_ptr<detail::WorkbookModel> model_;
};

// An open workbook.
class Workbook {
public:
    explicit Workbook(std::shared_ptr<detail::WorkbookModel> model);

    QString fullName() const;
    bool isOpen() const;
    // Makes this the application's active workbook.
    void activate() const;
    Worksheets worksheets() const { return Worksheets(model_); }
    Worksheet activeSheet() const;
    // Whether the workbook counts its dates in the 1904 date system (CellValue.h).
    bool date1904() const;

    // Writes the workbook to `path` through a temporary file and a rename; from then on the
    // workbook is the new file. Xls goes through the .xls conversion. Raises workbook::Error when
    // it is not saved. A save whose folder could not be flushed to the disk after the rename is
    // saved: the return says why a power cut may undo it (empty when it cannot).
    QString saveAs(const QString& path, FileFormat format = FileFormat::Xlsx) const;
    // Drops the workbook; changes are never saved.
    void close() const;

    std::shared_ptr<detail::WorkbookModel> model() const { return model_; }

private:
    std::shared_ptr<detail::WorkbookModel> model_;
};

} // namespace workbook
