/*
 * Builds the editing copy from dictionary values, initially without an original.
 */
#include "foundation/LGREditingCurrency.h"

LGREditingCurrency::LGREditingCurrency(const QVariantMap& dictionary)
    : LGRCurrency(dictionary)
{
}
