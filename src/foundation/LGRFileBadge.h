#pragma once

#include <QByteArray>
#include <QString>

// Gives a saved file a custom badge in the file browser, made of icon data. The file systems this program runs on
// keep no resource forks or badge flags, so after checking that the path names an existing file (not a folder) and
// that there is data, nothing is written; no failure is reported, as none is where the facility exists. A desktop
// that can show badges would be served by the interface kit (which can read the icon image).
void LGRWriteResourceFork(const QString& path, const QByteArray& data);
