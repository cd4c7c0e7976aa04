#pragma once

#include "output/contacts/QKContactEntry.h"
#include "output/contacts/QKVCardReader.h"

#include <QList>
#include <QString>

// The picker's rows: built from the people of the address book, sorted and grouped under initial letters, and
// narrowed by a search that reuses the rows already shown when the new text extends the old.
namespace QKContactsList {

enum NameOrdering { LastNameFirst = 0, FirstNameFirst = 32 };

QList<QKContactEntry> buildContactsList(const QList<QKVCardPerson>& people, NameOrdering ordering);
// The picture of a person: nothing without decodable data; up to 48 points wide as it is; wider drawn whole into
// 48 × 48. Decoding is bounded, so a picture declaring a huge size is refused instead of allocated.
QImage pictureForImageData(const QByteArray& data);
// "1 name/address", else "%1 names/addresses".
QString countText(qsizetype count);
// Whether `text` holds `search`, ignoring case and diacritics.
bool containsIgnoringCaseAndDiacritics(const QString& text, const QString& search);
// The text the name column shows for row `row` of `rows`: nothing on a later row of the same person.
QString nameForRow(const QList<QKContactEntry>& rows, qsizetype row);

// The search over one full list.
class Search {
public:
    void setFullList(const QList<QKContactEntry>& rows);
    const QList<QKContactEntry>& fullList() const { return m_full; }
    // Shows the rows matching `text` (all for an empty text); searches only the shown rows when the text extends the
    // previous search.
    void search(const QString& text);
    void forgetPriorSearch() { m_prior.clear(); }
    const QList<QKContactEntry>& shown() const { return m_shown; }
    qsizetype shownPersonCount() const;
    const QString& priorSearchArgument() const { return m_prior; }
    // How many rows the last search looked at (the full list, or the rows shown before).
    qsizetype rowsSearched() const { return m_searched; }

private:
    QList<QKContactEntry> m_full;
    QList<QKContactEntry> m_shown;
    QString m_prior;
    qsizetype m_searched = 0;
};

} // namespace QKContactsList
