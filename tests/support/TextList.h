#pragma once

// Texts written as UTF-8 literals, for expected values in tests (the build allows no implicit
// conversion from char strings to QString). Every test source includes this header.
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <vector>

// One text written as a UTF-8 literal.
inline QString Q(const char* text) {
    return QString::fromUtf8(text);
}

inline QStringList Texts(std::initializer_list<const char*> texts) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(texts.size()));
    for (const char* text : texts) {
        list << QString::fromUtf8(text);
    }
    return list;
}

inline std::vector<QString> TextVector(std::initializer_list<const char*> texts) {
    std::vector<QString> list;
    list.reserve(texts.size());
    for (const char* text : texts) {
        list.push_back(QString::fromUtf8(text));
    }
    return list;
}
