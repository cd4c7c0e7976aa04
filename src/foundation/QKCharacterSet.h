#pragma once

#include <QSet>
#include <QString>
#include <functional>
#include <memory>

// A set of Unicode characters (code points). A value type: copying a set gives an independent set, so a caller can
// take one of the shared sets of QKNSCharacterSetAdditions, add to it or invert it, and leave the shared one as it
// was. Membership of the built-in sets follows the Unicode general categories; explicit characters added or removed
// are kept beside them.
class QKCharacterSet {
public:
    using Predicate = std::function<bool(char32_t)>;

    QKCharacterSet(); // the empty set
    explicit QKCharacterSet(Predicate base);

    static QKCharacterSet characterSetWithCharactersInString(const QString& characters);
    static QKCharacterSet characterSetWithRange(char32_t first, char32_t count);

    bool longCharacterIsMember(char32_t character) const;
    bool characterIsMember(QChar character) const { return longCharacterIsMember(character.unicode()); }
    // Whether the text holds at least one member (surrogate pairs are read as one character).
    bool containsCharacterOfString(const QString& text) const;

    QKCharacterSet invertedSet() const;

    // Changing the set.
    void addCharactersInString(const QString& characters);
    void removeCharactersInString(const QString& characters);
    void addCharactersInRange(char32_t first, char32_t count);
    void removeCharactersInRange(char32_t first, char32_t count);
    void formUnionWithCharacterSet(const QKCharacterSet& other);
    void formIntersectionWithCharacterSet(const QKCharacterSet& other);
    void invert();

private:
    void add(char32_t c);
    void remove(char32_t c);

    // Membership is: (base(c) or c in added) and c not in removed, then negated when inverted. The base is shared
    // between copies; it is never changed, only replaced.
    std::shared_ptr<const Predicate> m_base;
    QSet<char32_t> m_added;
    QSet<char32_t> m_removed;
    bool m_inverted = false;
};

// Iterates the code points of a UTF-16 text: a valid surrogate pair is one character, a lone surrogate stands for
// itself. `index` is the position of the current character, `width` its length in code units (1 or 2).
struct QKCodePointReader {
    const QString& text;
    qsizetype index = 0;
    qsizetype width = 0;

    explicit QKCodePointReader(const QString& t)
        : text(t)
    {
    }
    // The character at `at`, with its width in code units stored in `width`.
    char32_t at(qsizetype at);
};
