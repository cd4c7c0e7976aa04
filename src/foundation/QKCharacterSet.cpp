/*
 * Builds sets of code points and works out membership on demand instead of keeping a table. Text
 * comes in through the code point reader, whose `width` tells the loops how far to step. Single
 * characters land in the added and removed sets, while unions, intersections and wide ranges are
 * folded into a new predicate holding copies of its operands. Each fold is one more layer for a
 * lookup to pass through.
 */
#include "foundation/QKCharacterSet.h"

// Sets `index` and `width` as it reads, so a loop has to call this before it steps on by `width`;
// that starts at 0, and a loop without the call would not move.
char32_t QKCodePointReader::at(qsizetype position)
{
    index = position;
    const QChar c = text.at(position);
    // The size check comes first, so a high surrogate at the very end of the text is read alone.
    // The units D83D DE00 give U+1F600 with width 2.
    if (c.isHighSurrogate() && position + 1 < text.size() && text.at(position + 1).isLowSurrogate()) {
        width = 2;
        return QChar::surrogateToUcs4(c, text.at(position + 1));
    }
    width = 1;
    return c.unicode();
}

QKCharacterSet::QKCharacterSet() = default;

// An empty function leaves the base null, which a lookup skips; calling an empty std::function
// would throw.
QKCharacterSet::QKCharacterSet(Predicate base)
    : m_base(base ? std::make_shared<const Predicate>(std::move(base)) : nullptr)
{
}

QKCharacterSet QKCharacterSet::characterSetWithCharactersInString(const QString& characters)
{
    QKCharacterSet set;
    set.addCharactersInString(characters);
    return set;
}

QKCharacterSet QKCharacterSet::characterSetWithRange(char32_t first, char32_t count)
{
    QKCharacterSet set;
    set.addCharactersInRange(first, count);
    return set;
}

bool QKCharacterSet::longCharacterIsMember(char32_t c) const
{
    bool member = m_base && (*m_base)(c);
    if (!member && m_added.contains(c))
        member = true;
    if (member && m_removed.contains(c))
        member = false;
    return m_inverted ? !member : member;
}

bool QKCharacterSet::containsCharacterOfString(const QString& text) const
{
    QKCodePointReader reader(text);
    for (qsizetype i = 0; i < text.size(); i += reader.width) {
        if (longCharacterIsMember(reader.at(i)))
            return true;
    }
    return false;
}

QKCharacterSet QKCharacterSet::invertedSet() const
{
    QKCharacterSet copy(*this);
    copy.invert();
    return copy;
}

void QKCharacterSet::add(char32_t c)
{
    // Under inversion, adding a character to the visible set means taking it out of the inner one.
    if (m_inverted) {
        m_added.remove(c);
        m_removed.insert(c);
    } else {
        // The earlier removal has to go, since a lookup lets `m_removed` win over `m_added`; a
        // character removed and then added again would otherwise stay out.
        m_removed.remove(c);
        m_added.insert(c);
    }
}

void QKCharacterSet::remove(char32_t c)
{
    // The mirror of add(): in the inverted set of "a", removing "b" puts "b" among the inner
    // entries, so the visible set then lacks both.
    if (m_inverted) {
        m_removed.remove(c);
        m_added.insert(c);
    } else {
        m_added.remove(c);
        m_removed.insert(c);
    }
}

void QKCharacterSet::addCharactersInString(const QString& characters)
{
    QKCodePointReader reader(characters);
    for (qsizetype i = 0; i < characters.size(); i += reader.width)
        add(reader.at(i));
}

void QKCharacterSet::removeCharactersInString(const QString& characters)
{
    QKCodePointReader reader(characters);
    for (qsizetype i = 0; i < characters.size(); i += reader.width)
        remove(reader.at(i));
}

void QKCharacterSet::addCharactersInRange(char32_t first, char32_t count)
{
    // A wide range becomes part of the base rather than thousands of single entries.
    if (count > 256) {
        // The end is inclusive: 20992 characters from U+4E00 end at U+9FFF.
        const char32_t last = first + count - 1;
        formUnionWithCharacterSet(QKCharacterSet([first, last](char32_t c) { return c >= first && c <= last; }));
        return;
    }
    for (char32_t i = 0; i < count; ++i)
        add(first + i);
}

void QKCharacterSet::removeCharactersInRange(char32_t first, char32_t count)
{
    if (count > 256) {
        const char32_t last = first + count - 1;
        // Taking a range out is keeping what lies outside it, hence the intersection with the
        // complement.
        formIntersectionWithCharacterSet(QKCharacterSet([first, last](char32_t c) { return c < first || c > last; }));
        return;
    }
    for (char32_t i = 0; i < count; ++i)
        remove(first + i);
}

void QKCharacterSet::formUnionWithCharacterSet(const QKCharacterSet& other)
{
    // The predicate must hold a copy: one that asked `this` would call itself once the assignment
    // below has replaced the set. Inversion and explicit entries of both operands are already
    // answered inside it, so the new set starts without any.
    const QKCharacterSet self(*this);
    *this = QKCharacterSet(
        [self, other](char32_t c) { return self.longCharacterIsMember(c) || other.longCharacterIsMember(c); });
}

void QKCharacterSet::formIntersectionWithCharacterSet(const QKCharacterSet& other)
{
    const QKCharacterSet self(*this);
    *this = QKCharacterSet(
        [self, other](char32_t c) { return self.longCharacterIsMember(c) && other.longCharacterIsMember(c); });
}

void QKCharacterSet::invert()
{
    m_inverted = !m_inverted;
}
