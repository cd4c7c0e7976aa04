#pragma once

#include "preferences/sheets/LGRDocumentEdits.h"

#include <functional>

class QComboBox;

// What the category and currency pages of the application's preferences sheet and of the document options sheet do
// alike over their LGRDocumentEdits: the questions and refusals, and the base-currency pop-up. One code for both
// sheets, so they ask and refuse the same way.
namespace LGRDocumentEditsPages {

// The alert of a refused rename (blank, ":" or a sibling's name) or move of categories.
void categoryNameRefused(LGRDocumentEdits::NameProblem problem, const QString& sibling);
void categoryDropRefused(int count);

// Removes the categories selected (in row order) after asking: whether to remove every category, or which
// categories take the place of those in use (the replacement window; false cancels). Answers whether any went; select
// receives the category to select afterwards (the one now at the first selected row, else the last; none when the
// tree is empty).
bool removeCategories(LGRDocumentEdits& edits, const QList<LGREditingCategoryPtr>& actualSelection,
    const std::function<bool(LGRCategoryReplacementRequest& request)>& runReplacementWindow,
    LGREditingCategoryPtr& select);

// Removes the currency rows; a removed base is replaced by the one askForNewBase picks among the rest (none
// cancels); currencies in use and the last currency are refused with their alerts. Answers whether rows went.
bool removeCurrencies(LGRDocumentEdits& edits, const QList<int>& rows,
    const std::function<LGREditingCurrencyPtr(const QList<int>& removedRows)>& askForNewBase);

// One item per currency, "code (description)" or the code alone; the base currency selected.
void fillBaseCurrencyMenu(QComboBox* menu, const LGRDocumentEdits& edits);

} // namespace LGRDocumentEditsPages
