#pragma once

#include <QSortFilterProxyModel>
#include <QString>
#include <QUrl>

// The access prompt's filter on an open panel: with a path, only the entry that refers to the same file (and the
// folders leading to it, so the user can get there) can be chosen; without one, every entry.
class QKSandboxConfirmFilePathDelegate : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit QKSandboxConfirmFilePathDelegate(const QString& filePath, QObject* parent = nullptr);

    QString filePath() const { return path; }
    bool panelShouldEnableURL(const QUrl& url) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString path;
};
