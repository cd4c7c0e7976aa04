/*
 * PrintTo overloads that write a Qt value as text to the stream GoogleTest passes in. They stand
 * at global scope because argument-dependent lookup searches the namespace of the value's type.
 */
#pragma once

// Lets GoogleTest print Qt values readably in failure messages. Include it in test files that compare Qt values.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString& value, std::ostream* os)
{
    *os << '"' << value.toStdString() << '"';
}

inline void PrintTo(const QStringList& value, std::ostream* os)
{
    *os << '[';
    for (qsizetype i = 0; i < value.size(); ++i)
        *os << (i ? ", " : "") << '"' << value[i].toStdString() << '"';
    *os << ']';
}

// Hex keeps zero and unprintable bytes visible: "a\n" prints as QByteArray(610a).
inline void PrintTo(const QByteArray& value, std::ostream* os)
{
    *os << "QByteArray(" << value.toHex().toStdString() << ')';
}

inline void PrintTo(const QDate& value, std::ostream* os)
{
    *os << value.toString(Qt::ISODate).toStdString();
}

inline void PrintTo(const QDateTime& value, std::ostream* os)
{
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}

// The type name tells apart values with equal text, such as int 1 and string "1".
inline void PrintTo(const QVariant& value, std::ostream* os)
{
    *os << "QVariant(" << value.typeName() << ", " << value.toString().toStdString() << ')';
}
