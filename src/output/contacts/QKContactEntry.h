#pragma once

#include <QImage>
#include <QString>
#include <QVariant>

// One row of the contacts picker: a letter heading a group, or one postal address of a person (a person without an
// address but with a name has one row with an empty address).
struct QKContactEntry {
    QString UID; // the person's; empty on group rows
    bool isGroupHeader = false;
    qint64 serialNumber = 0; // the person's number within one build, from 1; 0 on group rows
    QString sortString;
    QString displayName;
    // The part of the name shown in bold: the last name, else the first, middle or organisation; -1 for none.
    qsizetype boldStart = -1;
    qsizetype boldLength = 0;
    QString displayAddress;
    QImage personPicture; // only on a person's first row

    QString description() const;
    // "displayNameString", "displayAddress" and "isGroupHeader"; anything else has no value.
    QVariant valueForKey(const QString& key) const;
};
