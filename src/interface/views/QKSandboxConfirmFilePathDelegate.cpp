/*
 * Narrows a file system model's item flags so that only the entry referring to the same file as
 * the stored path can be chosen. Both the test on URLs and the flags go through
 * panelShouldEnableURL; an empty path, or a source that is not a QFileSystemModel, leaves the
 * flags as they are.
 */
#include "interface/views/QKSandboxConfirmFilePathDelegate.h"

#include "foundation/QKFileSystemQueries.h"

#include <QFileSystemModel>

QKSandboxConfirmFilePathDelegate::QKSandboxConfirmFilePathDelegate(const QString& filePath, QObject* parent)
    : QSortFilterProxyModel(parent)
    , path(filePath)
{
}

bool QKSandboxConfirmFilePathDelegate::panelShouldEnableURL(const QUrl& url) const
{
    if (path.isEmpty())
        return true;
    return QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(url.toLocalFile(), path);
}

Qt::ItemFlags QKSandboxConfirmFilePathDelegate::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QSortFilterProxyModel::flags(index);
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (!files || path.isEmpty())
        return flags;
    // The file system model understands only its own indexes, not the proxy's. A folder that does
    // not match loses just its selectable flag, since a disabled one could not be entered.
    const QModelIndex source = mapToSource(index);
    // Folders stay open to navigation; anything else is enabled only when it is the file asked about.
    if (files->isDir(source) && !panelShouldEnableURL(QUrl::fromLocalFile(files->filePath(source))))
        return flags & ~Qt::ItemIsSelectable;
    if (!panelShouldEnableURL(QUrl::fromLocalFile(files->filePath(source))))
        return flags & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return flags;
}
