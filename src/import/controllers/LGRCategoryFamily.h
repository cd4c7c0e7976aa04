#pragma once

#include "model/LGRCategory.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

// A category tree of its own beside the document's: the top-level list, the flat list of every category (each
// parent followed by its descendants) rebuilt after every addition, and look-ups by name and full name (exact first,
// else ignoring case). Adding makes the missing levels with identities from the given source and writes nothing;
// the owner decides when the tree reaches the database.
class LGRCategoryFamily {
public:
    explicit LGRCategoryFamily(std::function<UIID()> nextIdee);

    LGRCategoryList& categories() { return m_categories; }
    const LGRCategoryList& allCategories();
    void recacheAllCategories();

    std::shared_ptr<LGRCategory> categoryWithName(const QString& name) const;
    std::shared_ptr<LGRCategory> categoryWithFullName(const QString& fullName);
    // The category of that full name, made with its missing parents when absent; none for no text.
    std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString& fullName);

private:
    std::function<UIID()> m_nextIdee;
    LGRCategoryList m_categories;
    std::optional<LGRCategoryList> m_allCategories;
    QHash<QString, std::shared_ptr<LGRCategory>> m_byFullName;
    QHash<QString, std::shared_ptr<LGRCategory>> m_byFoldedFullName;
};
