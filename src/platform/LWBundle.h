#pragma once

#include <QString>

// The application's resources (the stand-in for the main bundle): files shipped in resources/ and files the build
// makes there (the document template). Looked up, in order, in $LEDGERWICK_BUILD_RESOURCES, $LEDGERWICK_RESOURCES,
// the folder "resources" beside the executable, ../share/ledgerwick beside it, then the build and source folders.
namespace LWBundle {

// Full path of the resource "name.type" (type may be empty), or a null string when there is none.
QString pathForResource(const QString& name, const QString& type = QString());

// The folders searched, in order.
QStringList resourceFolders();

// The application's reverse-domain identifier ("com.orlix.ledgerwick"), which names its private folders and the keys
// it shares with the other programs of its group.
QString bundleIdentifier();

// The executable's name, as the program names itself in messages.
QString executableName();

// The application's name as its texts show it: the name the application gave itself, else the executable's.
QString bundleName();

// The application's name without the major version it carries ("Ledgerwick" for "Ledgerwick 2"), for a text that
// names another version of it ("Ledgerwick 3").
QString nameWithoutVersion();

// The short version ("2.0.0") and the build number, as the program reports them.
QString shortVersionString();
QString buildVersion();

} // namespace LWBundle
