// Reads each argument as a date text under the locale of its environment (LANG, LC_TIME, LC_ALL)
// and prints one line for each: the date-time value, or "none" when the text is no date. With
// "--list" first, the other arguments are the typed dates of one task list, read in the one order
// of day and month decided for the list; a list holding texts that are dates only in one order
// beside texts that are dates only in the other prints one line instead: "mixed", the places
// (from 0) of the first text of each kind, day first's first. With "--form" first, the
// first line names the locale of dates, its short date's format and an example, as a message
// shows them.
#include "engine/DateText.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    QStringList texts;
    bool list = false;
    for (int i = 1; i < argc; ++i) {
        const QString text = QString::fromUtf8(argv[i]);
        if (i == 1 && text == QLatin1String("--list")) {
            list = true;
        } else if (i == 1 && text == QLatin1String("--form")) {
            const engine::UserDateForm form = engine::UserLocaleDateForm();
            std::printf("%s %s %s\n", qPrintable(form.locale), qPrintable(form.format),
                        qPrintable(form.example));
        } else {
            texts << text;
        }
    }
    engine::DateReading reading;
    if (list) {
        engine::DayMonthOrderChoice choice;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            choice.add(texts[i], std::size_t(i));
        }
        if (choice.mixed()) {
            std::printf("mixed %zu %zu\n", *choice.firstDayFirstOnly(),
                        *choice.firstMonthFirstOnly());
            return 0;
        }
        reading.order = choice.order();
    }
    for (const QString& text : texts) {
        const std::optional<double> value = engine::ParseDateText(text, reading);
        std::printf("%s\n", value ? qPrintable(QString::number(*value, 'g', 17)) : "none");
    }
    return 0;
}
