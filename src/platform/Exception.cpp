/*
 * Gives the program's exception its UTF-8 text and gives any std::exception its words for the
 * user; the helpers build messages and raise them as Exception.
 */
#include "Exception.h"

#include <new>

namespace platform {

const char* Exception::what() const noexcept {
    try {
        // The UTF-8 copy is made on the first call and kept in utf8_, which setMessage clears. A
        // conversion that throws, out of memory say, yields the fixed name instead, because what()
        // must not throw.
        if (utf8_.empty()) {
            utf8_ = message_.toStdString();
        }
        return utf8_.c_str();
    } catch (...) {
        return "platform::Exception";
    }
}

QString failureText(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Exception*>(&e)) {
        return own->message();
    }
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) {
        return QStringLiteral("There was not enough memory to complete the operation.");
    }
    return QString::fromLocal8Bit(e.what());
}

Exception outOfMemory() {
    return Exception(failureText(std::bad_alloc()));
}

QString sentence(const QString& text) {
    if (text.isEmpty() || text.endsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('!')) ||
        text.endsWith(QLatin1Char('?'))) {
        return text;
    }
    return text + QLatin1Char('.');
}

void RaiseLines(const QStringList& lines) {
    throw Exception(lines.join(QStringLiteral("\r\n")));
}

} // namespace platform
