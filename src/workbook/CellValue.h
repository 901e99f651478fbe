#pragma once

#include <QString>
#include <vector>

namespace workbook {

// The most characters a cell's text holds.
inline constexpr qsizetype kMaxCellText = 32767;

// The text cut to what a cell holds, never between the halves of a character.
inline QString withinCellText(QString text) {
    if (text.size() > kMaxCellText) {
        const bool splitsPair = text[kMaxCellText - 1].isHighSurrogate();
        text.truncate(splitsPair ? kMaxCellText - 1 : kMaxCellText);
    }
    return text;
}

// A workbook stores a date as a serial of its date system: in the 1904 system the days since
// 1 January 1904; in the 1900 system the days since 30 December 1899 from 1 March 1900 on, and one
// day fewer before it, as the system counts a 29 February 1900 (serial 60) that the calendar
// lacks. A date of the object model counts the days since 30 December 1899 (the time of day as the
// fraction) whatever the system, so that a date means the same day in every workbook.

// The date a serial of the workbook's date system stands for. The 1900 system's 29 February is
// read as 1 March 1900; its serials below 1 are no day of the calendar (it shows 0 as
// "0 January 1900" and no negative serial) and are kept as they are.
inline double dateOfSerial(double serial, bool date1904) {
    if (date1904) {
        return serial + 1462;
    }
    return serial >= 1 && serial < 61 ? serial + 1 : serial;
}

// The serial that shows `date` in a workbook of the date system.
inline double serialOfDate(double date, bool date1904) {
    if (date1904) {
        return date - 1462;
    }
    return date >= 1 && date < 61 ? date - 1 : date;
}

// One cell's content as the object model hands it out: empty, a number, a date (of a cell with a
// date format, only from Range::value; the days since 30 December 1899 as dateOfSerial reads
// them), a text, a boolean or an error value such as "#N/A".
class CellValue {
public:
    enum class Kind { Empty, Number, Date, Text, Boolean, Error };

    CellValue() = default;
    static CellValue number(double v) { return CellValue(Kind::Number, v, {}); }
    static CellValue date(double days) { return CellValue(Kind::Date, days, {}); }
    static CellValue text(const QString& s) { return CellValue(Kind::Text, 0, s); }
    static CellValue boolean(bool b) { return CellValue(Kind::Boolean, b ? 1 : 0, {}); }
    static CellValue error(const QString& code) { return CellValue(Kind::Error, 0, code); }

    Kind kind() const { return kind_; }
    bool isEmpty() const { return kind_ == Kind::Empty; }
    bool isNumber() const { return kind_ == Kind::Number || kind_ == Kind::Date; }
    bool isText() const { return kind_ == Kind::Text; }
    bool isBoolean() const { return kind_ == Kind::Boolean; }
    bool isError() const { return kind_ == Kind::Error; }

    // The number, date or boolean (1/0).
    double toNumber() const { return number_; }
    bool toBool() const { return number_ != 0; }
    // The text, or the error value's code ("#DIV/0!").
    const QString& toText() const { return text_; }

    bool operator==(const CellValue& o) const {
        return kind_ == o.kind_ && number_ == o.number_ && text_ == o.text_;
    }

private:
    CellValue(Kind k, double n, const QString& t) : kind_(k), number_(n), text_(t) {}
    Kind kind_ = Kind::Empty;
    double number_ = 0;
    QString text_;
};

// A block of values, rows x columns, row by row; at() takes 1-based indexes.
struct ValueArray {
    int rows = 0;
    int columns = 0;
    std::vector<CellValue> values;

    const CellValue& at(int row, int column) const {
        return values[size_t(row - 1) * size_t(columns) + size_t(column - 1)];
    }
};

} // namespace workbook
