#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <optional>

// Keyed archives of property-list values: the object-graph encoding in which stored documents keep their account view
// state ("$archiver" NSKeyedArchiver, "$top" root, "$objects" table). Dictionaries with text keys, arrays, texts,
// numbers, booleans, data and dates are supported; that is all the documents hold.
//
// Archives are written as XML property lists, with each reference as a {"CF$UID": n} dictionary, which every reader
// of such archives accepts; binary archives written elsewhere are read too. Reading checks every reference, refuses
// cycles and deep nesting, and refuses objects of classes it does not know, so a damaged or hostile blob gives no
// value rather than a wrong one.
namespace LWKeyedArchiver {

// The archive of a value (QVariantMap, QVariantList, QString, numbers, bool, QByteArray, QDateTime; a null QVariant
// is the archive of nothing). An empty result when the value holds something no archive can.
QByteArray archivedDataWithRootObject(const QVariant& root);

// The root object of an archive (a null QVariant for the archive of nothing); none when the data is no archive or
// holds something unsupported, with the reason when asked for.
std::optional<QVariant> unarchiveObjectWithData(const QByteArray& data, QString* errorMessage = nullptr);

} // namespace LWKeyedArchiver
