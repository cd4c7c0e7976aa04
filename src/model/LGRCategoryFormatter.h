#pragma once

#include "model/LGRCategory.h"

#include <QVariant>

// Shows a category by its full name and turns a typed name back into a category of the list the field's owner
// handed over. The interface kit wraps it for its text fields and cells.
class LGRCategoryFormatter {
public:
    LGRCategoryFormatter() = default;

    const std::optional<LGRCategoryList>& categories() const { return m_categories; }
    void setCategories(const std::optional<LGRCategoryList>& categories) { m_categories = categories; }

    // The full name of a category (a QVariant holding std::shared_ptr<LGRCategory>); the empty text for anything
    // else.
    QString stringForObjectValue(const QVariant& value) const;
    QString stringForCategory(const std::shared_ptr<LGRCategory>& category) const;

    // The first category of the list whose own name equals the text exactly (case counts). false, with the value left
    // untouched, when there is none or no list. Never gives an error description.
    bool getObjectValueForStringErrorDescription(
        std::shared_ptr<LGRCategory>* value, const QString& text, QString* errorDescription = nullptr) const;

private:
    std::optional<LGRCategoryList> m_categories;
};
