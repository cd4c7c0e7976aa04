#pragma once

#include "preferences/sheets/LGRDocumentEdits.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <optional>

// The category tree of a sheet's edits as an outline: the name (editable) and the in-use mark. Drags carry the
// identities of the dragged categories and this process's id in "com.orlix.ledgerwick.draggedcategorydata"; a drop
// from another process, or of identities the edits do not hold, is ignored.
class LGRCategoryOutlineModel : public QAbstractItemModel {
    Q_OBJECT
public:
    static const QString draggedCategoryType;

    explicit LGRCategoryOutlineModel(LGRDocumentEdits& edits, QObject* parent = nullptr);

    void reload();
    QModelIndex indexOfCategory(const LGREditingCategoryPtr& category, int column = 0) const;
    LGREditingCategoryPtr categoryAt(const QModelIndex& index) const;

    // The drag's payload, and the categories it names when it comes from this process.
    static QByteArray encodeDrag(const QList<LGREditingCategoryPtr>& categories);
    std::optional<QList<LGREditingCategoryPtr>> decodeDrag(const QByteArray& data) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
        const QModelIndex& parent) override;

Q_SIGNALS:
    // A refused rename or move (the alerts); tests read what was refused.
    void nameRefused(LGRDocumentEdits::NameProblem problem, const QString& name, const QString& sibling);
    void dropRefused(LGRDocumentEdits::DropProblem problem, int count);
    // After a successful move: the moved categories (to select them).
    void moved(const QList<LGREditingCategoryPtr>& categories);

private:
    QList<LGREditingCategoryPtr> childrenOf(const LGREditingCategoryPtr& category) const;

    LGRDocumentEdits& m_edits;
};
