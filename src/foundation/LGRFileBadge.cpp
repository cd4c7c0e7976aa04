#include "foundation/LGRFileBadge.h"

#include <QFileInfo>

void LGRWriteResourceFork(const QString& path, const QByteArray& data)
{
    if (path.isEmpty() || data.isEmpty())
        return;
    const QFileInfo item(path);
    if (!item.exists() || item.isDir())
        return;
    // No resource fork or badge flag exists to write here.
}
