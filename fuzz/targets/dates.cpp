// The reader of typed dates: the first byte chooses the locale whose forms read the rest, as
// UTF-8 (Qt's forms of the locale; the C library's too for C, the one locale every system has).
// Its oracle is the inverse property: every form's reading of the text, written again by that
// form from the date it read, reads again as the same date by the same form.
#include "FuzzSupport.h"
#include "engine/DateForms.h"

#include <QByteArray>
#include <QLocale>

#include <array>
#include <memory>

namespace {

constexpr std::array<const char*, 12> kLocales = {"C",     "en_US", "en_GB", "de_DE",
                                                  "fr_FR", "ja_JP", "ko_KR", "sv_SE",
                                                  "th_TH", "es_PR", "tr_TR", "el_GR"};

// The forms of each locale, made once: making them reads every name of the locale.
const engine::LocaleDateForms& FormsOf(std::size_t index) {
    static std::array<std::unique_ptr<engine::LocaleDateForms>, kLocales.size()> made;
    if (!made[index]) {
        const QByteArray name(kLocales[index]);
        made[index] = index == 0 ? std::make_unique<engine::LocaleDateForms>(name)
                                 : std::make_unique<engine::LocaleDateForms>(
                                       QLocale(QString::fromLatin1(name)), std::nullopt);
    }
    return *made[index];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No date the program reads is longer (LocaleDateForms::longestText).
    if (size < 1 || size > 400) {
        return 0;
    }
    fuzzsupport::startHeadless();
    const engine::LocaleDateForms& forms = FormsOf(data[0] % kLocales.size());
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                           static_cast<qsizetype>(size - 1));
    const engine::FormReadings readings = forms.read(text);
    for (const engine::DayMonthOrder order :
         {engine::DayMonthOrder::Either, engine::DayMonthOrder::DayFirst,
          engine::DayMonthOrder::MonthFirst}) {
        readings.in(order, forms);
    }
    for (const engine::FormReading& r : readings.readings) {
        fuzzsupport::check(r.date.isValid() && r.date.year() >= 1900 && r.date.year() <= 9999,
                           "a reading is a day of the calendar");
        fuzzsupport::check(r.time >= 0 && r.time < 1, "a reading's time lies within its day");
        const QString written = forms.write(r);
        bool same = false;
        for (const engine::FormReading& again : forms.read(written).readings) {
            same = same || (again.form == r.form && again.date == r.date);
        }
        fuzzsupport::check(same, "a text read, written again by its form, reads as the same date");
    }
    return 0;
}
