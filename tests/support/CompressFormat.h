#pragma once

// Files in the "compress" (.Z) format, written with 9-bit codes only: a clear code (followed by the padding to the
// next group of eight codes that decoders skip) comes before the code table would grow past 9 bits.
#include <QByteArray>
#include <QHash>

namespace lwtest {

class CompressFormatWriter {
public:
    CompressFormatWriter()
        : m_out("\x1f\x9d\x90", 3)
    {
    }
    // One code; a clear code every so often keeps every code 9 bits wide. true when a clear code followed it.
    bool code(int value)
    {
        put(value);
        if (++m_sinceClear < 200)
            return false;
        clear();
        return true;
    }
    // Starts a fresh table at once (the next code is read as the first of a table).
    void clear()
    {
        put(256);
        while (m_codes % 8 != 0)
            put(0);
        m_sinceClear = 0;
    }
    QByteArray finish()
    {
        if (m_bits > 0)
            m_out.append(char(m_buffer & 0xff));
        m_bits = 0;
        return m_out;
    }

private:
    void put(int value)
    {
        m_buffer |= quint32(value) << m_bits;
        m_bits += 9;
        ++m_codes;
        while (m_bits >= 8) {
            m_out.append(char(m_buffer & 0xff));
            m_buffer >>= 8;
            m_bits -= 8;
        }
    }
    QByteArray m_out;
    quint32 m_buffer = 0;
    int m_bits = 0;
    qint64 m_codes = 0;
    int m_sinceClear = 0;
};

// The data with every byte as its own code (valid input for any decoder of the format).
inline QByteArray compressFormat(const QByteArray& data)
{
    CompressFormatWriter writer;
    for (char byte : data)
        writer.code(quint8(byte));
    return writer.finish();
}

// The data compressed the way the format does it (each new code is a known string and one more byte).
inline QByteArray compressFormatOf(const QByteArray& data)
{
    CompressFormatWriter writer;
    QHash<quint32, int> table;
    int next = 257;
    int string = -1;
    for (char byte : data) {
        const int c = quint8(byte);
        if (string < 0) {
            string = c;
            continue;
        }
        const quint32 key = (quint32(string) << 8) | quint32(c);
        if (const auto known = table.constFind(key); known != table.constEnd()) {
            string = *known;
            continue;
        }
        if (writer.code(string)) {
            table.clear();
            next = 257;
        } else {
            table.insert(key, next++);
        }
        string = c;
    }
    if (string >= 0)
        writer.code(string);
    return writer.finish();
}

// Zero bytes, about 80 times as many as the file is long: each table spells ever longer runs of zeros.
inline QByteArray compressFormatZeros(int tables)
{
    CompressFormatWriter writer;
    for (int t = 0; t < tables; ++t) {
        if (t > 0)
            writer.clear();
        // Code 257 + k stands for k + 2 zeros, each one made from the one before.
        writer.code(0);
        for (int k = 0; k < 190; ++k)
            writer.code(257 + k);
    }
    return writer.finish();
}

} // namespace lwtest
