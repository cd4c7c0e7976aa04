#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One person of the address book as a vCard file tells it.
struct QKVCardPerson {
    QString UID;
    QString firstName;
    QString middleName;
    QString lastName;
    QString organization;
    QStringList addresses; // each formatted as its lines, in the card's order
    QByteArray imageData; // an inline picture's bytes; a picture given by a link is never fetched
};

// Reads vCard 2.1, 3.0 and 4.0 text: folded lines, escapes, quoted-printable values, grouped properties. The files are
// outside input: a card without END, an unknown property or a broken value is skipped or taken in part, never trusted
// further; sizes are bounded (a file over 16 MiB, a picture over 4 MiB or more than 100 addresses a person are cut).
namespace QKVCardReader {

constexpr qsizetype maximumFileSize = 16 * 1024 * 1024;
constexpr qsizetype maximumImageSize = 4 * 1024 * 1024;
constexpr int maximumAddresses = 100;

QList<QKVCardPerson> peopleFromData(const QByteArray& data);
// Every "*.vcf" file in the folder (not its sub-folders), by file name; a file too large or unreadable is skipped.
QList<QKVCardPerson> peopleInFolder(const QString& folder);
// The address's lines as a postal address reads: post box, extended and street lines, "City, Region Postcode",
// country; empty parts left out.
QString formattedAddress(const QStringList& components);

} // namespace QKVCardReader
