// Reads each argument as a date text under the locale of its environment (LANG, LC_TIME, LC_ALL)
// and prints one line for each: the date-time value, or "none" when the text is no date.
#include "engine/DateText.h"

#include <QString>

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::optional<double> value = engine::ParseDateText(QString::fromUtf8(argv[i]));
        std::printf("%s\n", value ? qPrintable(QString::number(*value, 'g', 17)) : "none");
    }
    return 0;
}
