/*
 * Turns the bytes of a binary property list into a QVariant tree in two passes. BinaryGraphCheck
 * works on the raw bytes: it reads the trailer, then follows references from the top object with a
 * stack of its own, tallying how many values each object expands into. Data that passes goes to
 * libplist, and BinaryConverter recurses through the resulting nodes, copying them into Qt types.
 * The order in readBinary is what bounds both the parser and that recursion, so the check has to
 * stay in front.
 */
#include "platform/LWPropertyListPrivate.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

// Binary property lists are decoded by libplist. Its 2.2 parser recurses once per level of nesting and copies a value
// once for every reference to it, so a small hostile file can exhaust the stack or the memory; the object graph is
// therefore walked here first, without recursion, and refused when it nests too deep, loops, or expands too far.

namespace LWPropertyListPrivate {

namespace {

using LWPropertyList::Options;

// Keeps a pointer into the caller's QByteArray, which must therefore outlive the check.
// readTrailer has to succeed before anything else runs, because the other methods rely on the
// sizes and offsets it has tested.
class BinaryGraphCheck {
public:
    explicit BinaryGraphCheck(const QByteArray& data)
        : bytes(reinterpret_cast<const uchar*>(data.constData()))
        , size(static_cast<quint64>(data.size()))
    {
    }

    bool run(QString* why)
    {
        if (!readTrailer(why))
            return false;
        return walk(why);
    }

private:
    static constexpr quint64 trailerSize = 32;
    const uchar* bytes;
    quint64 size;
    unsigned offsetIntSize = 0;
    unsigned objectRefSize = 0;
    quint64 objectCount = 0;
    quint64 topObject = 0;
    quint64 offsetTableOffset = 0;

    // Tests no bounds: the caller must have shown that width bytes from at lie in the data, and
    // width may not exceed 8. The bytes 01 02 give 1, then 1 * 256 + 2 = 258.
    quint64 bigEndian(quint64 at, unsigned width) const
    {
        quint64 value = 0;
        for (unsigned i = 0; i < width; ++i)
            value = (value << 8) | bytes[at + i];
        return value;
    }

    bool readTrailer(QString* why)
    {
        if (size < 8 + 1 + trailerSize) {
            *why = tr("the binary property list is too short");
            return false;
        }
        const quint64 trailer = size - trailerSize;
        offsetIntSize = bytes[trailer + 6];
        objectRefSize = bytes[trailer + 7];
        objectCount = bigEndian(trailer + 8, 8);
        topObject = bigEndian(trailer + 16, 8);
        offsetTableOffset = bigEndian(trailer + 24, 8);
        // The tests build on one another: the width is known to be nonzero before it divides, and
        // the table to start no later than the trailer before the two are subtracted. Dividing
        // avoids a product that could wrap. With the trailer at 68, the table at 60 and 1-byte
        // offsets, at most 8 objects pass, so the count is bounded by the file's size and walk can
        // allocate by it.
        if (offsetIntSize < 1 || offsetIntSize > 8 || objectRefSize < 1 || objectRefSize > 8 || objectCount == 0
            || topObject >= objectCount || offsetTableOffset < 9 || offsetTableOffset > trailer
            || objectCount > (trailer - offsetTableOffset) / offsetIntSize) {
            *why = tr("the binary property list's trailer is damaged");
            return false;
        }
        return true;
    }

    // The offset of an object, or 0 when the table points outside the objects.
    quint64 objectOffset(quint64 object) const
    {
        // Needs object < objectCount, which readTrailer has matched to the table's room. Zero is
        // free to mean failure since objects start at 8, behind the header.
        const quint64 offset = bigEndian(offsetTableOffset + object * offsetIntSize, offsetIntSize);
        return offset >= 8 && offset < offsetTableOffset ? offset : 0;
    }

    // A count of 15 in a marker means the real count follows as an integer object.
    bool readLongCount(quint64& at, quint64& count) const
    {
        if (count != 0xF)
            return true;
        if (at >= offsetTableOffset || (bytes[at] >> 4) != 0x1 || (bytes[at] & 0xF) > 3)
            return false;
        // The low four bits are the power of two of the width. Marker 0xAF followed by 0x10 0x14
        // gives a width of 1 and a count of 20, and at ends on the first reference.
        const unsigned width = 1u << (bytes[at] & 0xF);
        ++at;
        if (width > offsetTableOffset - at)
            return false;
        count = bigEndian(at, width);
        at += width;
        return true;
    }

    // The last two fields mean something only when isContainer is set. A dictionary's count covers
    // keys and values: 3 pairs make 6 references.
    struct Container {
        bool isContainer = false;
        quint64 referencesAt = 0;
        quint64 referenceCount = 0;
    };

    // Reads an object's header; false when it is damaged.
    bool container(quint64 object, Container& result) const
    {
        result = Container();
        quint64 at = objectOffset(object);
        if (at == 0)
            return false;
        const uchar marker = bytes[at];
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD)
            return true;
        quint64 count = marker & 0xF;
        ++at;
        if (!readLongCount(at, count))
            return false;
        const quint64 references = kind == 0xD ? count * 2 : count;
        // Doubling can wrap: a count of 2^63 becomes 0 references and would pass the second test,
        // so the count itself is held against the file's extent first.
        if (count > offsetTableOffset || references > (offsetTableOffset - at) / objectRefSize)
            return false;
        result.isContainer = true;
        result.referencesAt = at;
        result.referenceCount = references;
        if (kind == 0xD) {
            // All key references come first, then all value references, so the first count entries
            // are the keys.
            for (quint64 i = 0; i < count; ++i) {
                if (!isPlainStringKey(bigEndian(at + i * objectRefSize, objectRefSize)))
                    return false;
            }
        }
        return true;
    }

    // Keys must be strings without zero characters: libplist 2.2 aborts the process on a key holding one.
    bool isPlainStringKey(quint64 object) const
    {
        if (object >= objectCount)
            return false;
        quint64 at = objectOffset(object);
        if (at == 0)
            return false;
        const unsigned kind = bytes[at] >> 4;
        if (kind != 0x5 && kind != 0x6)
            return false;
        quint64 length = bytes[at] & 0xF;
        ++at;
        if (!readLongCount(at, length))
            return false;
        const quint64 unit = kind == 0x6 ? 2 : 1;
        if (length > (offsetTableOffset - at) / unit)
            return false;
        for (quint64 i = 0; i < length; ++i) {
            // Whole units are compared, so the zero byte in a UTF-16 "A" (00 41) does not count as
            // a zero character.
            if (bigEndian(at + i * unit, unsigned(unit)) == 0)
                return false;
        }
        return true;
    }

    // One container on the path from the top object. next is the index of the reference to follow
    // next; values starts at 1 for the container itself and grows through add.
    struct Frame {
        quint64 object;
        Container header;
        quint64 next;
        quint64 values;
    };

    // Goes depth first and enters each object once; a later reference only adds the stored total,
    // so the time follows the references in the file and not the size they expand to. An array
    // with two references to one leaf counts 3, and an array with two references to that one
    // counts 1 + 3 + 3 = 7.
    bool walk(QString* why)
    {
        // Per object: 0 not seen, 1 being walked, 2 done. Values counts the values an object expands into.
        std::vector<uchar> state(objectCount, 0);
        std::vector<quint64> values(objectCount, 0);
        std::vector<Frame> stack;
        auto enter = [&](quint64 object) -> bool {
            Frame frame { object, {}, 0, 1 };
            if (!container(object, frame.header)) {
                *why = tr("the binary property list holds a damaged object");
                return false;
            }
            if (!frame.header.isContainer) {
                state[object] = 2;
                values[object] = 1;
                return true;
            }
            // Tested before the push, so 512 nested containers pass and the next is refused, the
            // same edge BinaryConverter keeps.
            if (stack.size() >= static_cast<size_t>(LWPropertyList::maximumDepth)) {
                *why = tr("arrays and dictionaries are nested more than %1 deep").arg(LWPropertyList::maximumDepth);
                return false;
            }
            state[object] = 1;
            stack.push_back(frame);
            return true;
        };
        if (!enter(topObject))
            return false;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.header.referenceCount) {
                state[frame.object] = 2;
                values[frame.object] = frame.values;
                const quint64 done = frame.values;
                stack.pop_back();
                if (!stack.empty() && !add(stack.back(), done, why))
                    return false;
                continue;
            }
            const quint64 child = bigEndian(frame.header.referencesAt + frame.next * objectRefSize, objectRefSize);
            // Advanced before enter is called: its push_back may move the stack's storage, after
            // which frame must not be touched. For that reason the leaf case below asks for
            // stack.back() again.
            ++frame.next;
            if (child >= objectCount) {
                *why = tr("the binary property list refers to an object it does not hold");
                return false;
            }
            if (state[child] == 1) {
                *why = tr("the binary property list holds a value that contains itself");
                return false;
            }
            if (state[child] == 2) {
                if (!add(frame, values[child], why))
                    return false;
                continue;
            }
            const size_t before = stack.size();
            if (!enter(child))
                return false;
            // An unchanged size means a leaf, counted here; a container is counted in its parent
            // when it is popped.
            if (stack.size() == before && !add(stack.back(), values[child], why))
                return false;
        }
        return true;
    }

    // The sum cannot wrap, as both parts have already kept to the limit. In a chain of arrays that
    // each hold the next one twice, the total is 7 at two levels and 8,388,607 at twenty-two,
    // where it is refused.
    static bool add(Frame& frame, quint64 more, QString* why)
    {
        frame.values += more;
        if (frame.values > maximumBinaryValues) {
            *why = tr("the binary property list expands into more than %1 values").arg(maximumBinaryValues);
            return false;
        }
        return true;
    }
};

struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

// libplist 2.2 answers whether a large integer was signed, and dates outside 32 bits, only in its XML text of the
// value (its getters are 32-bit and unsigned); the text of the one value is asked for when needed.
QString xmlTextOf(plist_t node, QStringView tag)
{
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(node, &xml, &length);
    if (!xml)
        return QString();
    const QString text = QString::fromUtf8(xml, length);
    plist_to_xml_free(xml);
    // For an integer element holding -5 this cuts out "-5". The empty answer on failure counts as
    // no minus sign for an integer and as no date for parseXMLDate.
    const QString open = QStringLiteral("<%1>").arg(tag);
    const qsizetype start = text.indexOf(open);
    const qsizetype end = start < 0 ? -1 : text.indexOf(QStringLiteral("</%1>").arg(tag), start);
    return end < 0 ? QString() : text.mid(start + open.size(), end - start - open.size());
}

// convert calls dictionary and array, which call it again with depth + 1. An empty result means
// error holds the reason, which readBinary passes on.
class BinaryConverter {
public:
    explicit BinaryConverter(Options options)
        : options(options)
    {
    }

    QString error;

    std::optional<QVariant> convert(plist_t node, int depth)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_DICT:
            return dictionary(node, depth);
        case PLIST_ARRAY:
            return array(node, depth);
        case PLIST_STRING: {
            uint64_t length = 0;
            const char* text = plist_get_string_ptr(node, &length);
            return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(length)));
        }
        case PLIST_BOOLEAN: {
            uint8_t value = 0;
            plist_get_bool_val(node, &value);
            return QVariant(value != 0);
        }
        case PLIST_UINT: {
            uint64_t value = 0;
            plist_get_uint_val(node, &value);
            if (value <= static_cast<uint64_t>(std::numeric_limits<qint64>::max()))
                return QVariant::fromValue(static_cast<qint64>(value));
            // Above the signed range the bits alone are ambiguous: all 64 set is either -1 or
            // 18446744073709551615. The text's minus sign decides.
            if (xmlTextOf(node, u"integer").trimmed().startsWith(u'-'))
                return QVariant::fromValue(static_cast<qint64>(value));
            return QVariant::fromValue(static_cast<quint64>(value));
        }
        case PLIST_REAL: {
            double value = 0;
            plist_get_real_val(node, &value);
            return QVariant(value);
        }
        case PLIST_DATE:
            return date(node);
        case PLIST_DATA: {
            uint64_t length = 0;
            const char* bytes = plist_get_data_ptr(node, &length);
            return QVariant(QByteArray(bytes, static_cast<qsizetype>(length)));
        }
        case PLIST_UID: {
            if (!uidAllowed(options))
                return failed(tr("the property list holds a UID value, which is not allowed here"));
            uint64_t value = 0;
            plist_get_uid_val(node, &value);
            return QVariant::fromValue(LWPropertyListUID { value });
        }
        default:
            return failed(tr("the property list holds a value of an unknown kind"));
        }
    }

private:
    Options options;

    std::optional<QVariant> failed(const QString& message)
    {
        error = message;
        return std::nullopt;
    }

    std::optional<QVariant> date(plist_t node)
    {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // The lowest 32-bit number stands for a date the getter cannot hold; only then is the XML
        // text parsed.
        if (seconds != std::numeric_limits<int32_t>::min()) {
            const QDateTime value = dateFromReferenceSeconds(seconds + microseconds / 1e6);
            if (value.isValid())
                return QVariant(value);
        } else if (std::optional<QDateTime> value = parseXMLDate(xmlTextOf(node, u"date"))) {
            return QVariant(*value);
        }
        return failed(tr("the property list holds a date outside the years 1 to 9999"));
    }

    std::optional<QVariant> dictionary(plist_t node, int depth)
    {
        if (depth >= LWPropertyList::maximumDepth)
            return failed(tr("arrays and dictionaries are nested more than %1 deep").arg(LWPropertyList::maximumDepth));
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return failed(tr("the property list could not be read"));
        // Stays empty when a child fails; both ways out of the loop lead past the free below.
        std::optional<QVariant> result;
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                free(key);
                result = QVariant(map);
                break;
            }
            const QString keyText = QString::fromUtf8(key);
            free(key);
            std::optional<QVariant> converted = convert(value, depth + 1);
            if (!converted)
                break;
            map.insert(keyText, *converted);
        }
        free(iterator);
        return result;
    }

    std::optional<QVariant> array(plist_t node, int depth)
    {
        if (depth >= LWPropertyList::maximumDepth)
            return failed(tr("arrays and dictionaries are nested more than %1 deep").arg(LWPropertyList::maximumDepth));
        QVariantList list;
        list.reserve(plist_array_get_size(node));
        plist_array_iter iterator = nullptr;
        plist_array_new_iter(node, &iterator);
        if (!iterator)
            return failed(tr("the property list could not be read"));
        std::optional<QVariant> result;
        for (;;) {
            plist_t value = nullptr;
            plist_array_next_item(node, iterator, &value);
            if (!value) {
                result = QVariant(list);
                break;
            }
            std::optional<QVariant> converted = convert(value, depth + 1);
            if (!converted)
                break;
            list.append(*converted);
        }
        free(iterator);
        return result;
    }
};

} // namespace

std::optional<QVariant> readBinary(const QByteArray& data, Options options, QString* errorMessage)
{
    QString why;
    auto refuse = [&](const QString& reason) -> std::optional<QVariant> {
        if (errorMessage)
            *errorMessage = reason;
        return std::nullopt;
    };
    if (!data.startsWith("bplist00"))
        return refuse(tr("this version of the binary property-list format is not supported"));
    // The parser takes a 32-bit length: without this, a file of 4294967396 bytes would be handed
    // over as 100.
    if (static_cast<quint64>(data.size()) > std::numeric_limits<uint32_t>::max())
        return refuse(tr("the binary property list is too large"));
    BinaryGraphCheck check(data);
    if (!check.run(&why))
        return refuse(why);

    plist_t root = nullptr;
    plist_from_bin(data.constData(), static_cast<uint32_t>(data.size()), &root);
    // Takes the tree at once, so each return below frees it. The converted value holds copies of
    // the strings and data and may outlive it.
    PlistPointer owner(root);
    if (!root)
        return refuse(tr("the binary property list is damaged"));
    BinaryConverter converter(options);
    std::optional<QVariant> result = converter.convert(root, 0);
    if (!result)
        return refuse(converter.error);
    return result;
}

} // namespace LWPropertyListPrivate
