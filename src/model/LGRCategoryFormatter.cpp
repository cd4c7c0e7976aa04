/*
 * Turns a category into its full path name for display and finds a category again from typed text,
 * where only the own names of the listed categories are compared.
 */
#include "model/LGRCategoryFormatter.h"

QString LGRCategoryFormatter::stringForObjectValue(const QVariant& value) const
{
    // canConvert is also true for types that merely have a conversion, so the exact metatype is
    // required too.
    if (!value.canConvert<std::shared_ptr<LGRCategory>>()
        || value.metaType() != QMetaType::fromType<std::shared_ptr<LGRCategory>>())
        return QStringLiteral("");
    return stringForCategory(value.value<std::shared_ptr<LGRCategory>>());
}

QString LGRCategoryFormatter::stringForCategory(const std::shared_ptr<LGRCategory>& category) const
{
    return category ? category->fullName() : QStringLiteral("");
}

bool LGRCategoryFormatter::getObjectValueForStringErrorDescription(
    std::shared_ptr<LGRCategory>* value, const QString& text, QString* errorDescription) const
{
    Q_UNUSED(errorDescription);
    if (!m_categories || m_categories->isEmpty())
        return false;
    for (const auto& category : *m_categories) {
        if (category && category->name() == text) {
            if (value)
                *value = category;
            return true;
        }
    }
    return false;
}
