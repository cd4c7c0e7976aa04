#pragma once

#include "foundation/LGREditingCurrency.h"
#include "foundation/UIID.h"
#include "model/LGRCategory.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class LGRAccountsDocument;

using LGREditingCategory = LGREditingAccountEntryCategory;
using LGREditingCategoryPtr = std::shared_ptr<LGREditingAccountEntryCategory>;
using LGREditingCurrencyPtr = std::shared_ptr<LGREditingCurrency>;

// One removal of categories that entries still used: for each old category the identity of the category that takes
// its place, or a null-creator identity for "no category".
struct LGRCategorySubstitution {
    QList<LGREditingCategoryPtr> oldCategories;
    QList<UIID> newCategories;
};

// What the replacement window is asked: the remaining categories to offer (flat tree order), the full names of the
// categories in use being removed, and one preset answer (a null-creator identity) per name.
struct LGRCategoryReplacementRequest {
    LGRCategoryList categories;
    QStringList oldCategories;
    QList<UIID> newCategories;
};

// The document's categories and currencies as a sheet edits them: copies, so the document is untouched until the
// edits are saved, plus the sheet's password choice. The application's preferences sheet and the document options
// sheet both edit through this object and save through LGRSaveDocumentEdits. Main thread only.
class LGRDocumentEdits {
public:
    enum class PasswordChange { Unchanged, Remove, Set };
    enum class NameProblem { None, Blank, Reserved, Duplicate };
    enum class DropProblem { None, Empty, AlreadyThere, IntoItself, DuplicateNames };

    // Copies the document's tree and currencies (each with its in-use mark) and keeps the identity counter, so
    // identities handed to categories added here can be given back by cancel().
    void fill(LGRAccountsDocument& document);
    // Gives the identities of categories added since fill() back to the document's generator.
    void cancel(LGRAccountsDocument& document);
    bool isFilled() const { return m_document != nullptr; }

    // ---- Categories ---------------------------------------------------------------------------------------------
    QList<LGREditingCategoryPtr> categories;
    QList<LGREditingCategoryPtr> removedCategories;
    QList<LGRCategorySubstitution> categorySubstitutions;

    // Every category of the tree in flat order: each top-level category followed by all its descendants.
    QList<LGREditingCategoryPtr> flatCategories() const;
    LGREditingCategoryPtr categoryWithIdee(const UIID& idee) const;
    // The list a category sits in: its parent's children, or the top level.
    QList<LGREditingCategoryPtr> siblingsOf(const LGREditingCategoryPtr& category) const;

    // A new category with the next identity, placed after the last selected category of the smallest depth (at the
    // top level, sorted, when nothing is selected), named "Category", "Category 1", ... so no sibling has its name.
    LGREditingCategoryPtr addCategory(const QList<LGREditingCategoryPtr>& selection);
    // Why a name cannot be given to the category: blank, a ":" anywhere (it separates the levels of a full name), or
    // a sibling already named so ignoring case.
    NameProblem nameProblem(const LGREditingCategoryPtr& category, const QString& name) const;
    // Renames after the checks above; false (nothing changed) when a check fails.
    bool renameCategory(const LGREditingCategoryPtr& category, const QString& name);

    // The selection without the children of selected categories (a selected grandchild stays).
    static QList<LGREditingCategoryPtr> removalSelection(const QList<LGREditingCategoryPtr>& actualSelection);
    bool removesEveryTopLevelCategory(const QList<LGREditingCategoryPtr>& selection) const;
    // The categories in use among the selection and their descendants, each once.
    static QList<LGREditingCategoryPtr> categoriesInUse(const QList<LGREditingCategoryPtr>& selection);
    // The question for the replacement window, or none when no category in use is removed.
    std::optional<LGRCategoryReplacementRequest> replacementRequest(const QList<LGREditingCategoryPtr>& selection) const;
    // Takes the selection out of the tree into the removed list; with answered replacements (the request's
    // newCategories as the window left them) the substitution is recorded and the chosen categories marked in use.
    void removeCategories(const QList<LGREditingCategoryPtr>& selection,
        const std::optional<LGRCategoryReplacementRequest>& answered = std::nullopt);

    // Why the dragged categories cannot go under target (none: the top level).
    DropProblem dropProblem(const QList<LGREditingCategoryPtr>& dragged, const LGREditingCategoryPtr& target) const;
    // Moves them (a dragged category whose ancestor is dragged too moves with it); false and nothing moved when
    // dropProblem finds one.
    bool moveCategories(const QList<LGREditingCategoryPtr>& dragged, const LGREditingCategoryPtr& target);
    void sortCategories();

    // ---- Currencies ---------------------------------------------------------------------------------------------
    QList<LGREditingCurrencyPtr> currencies;
    LGREditingCurrencyPtr currency; // the base currency, one of `currencies`
    // The document's base currency when the edits were filled: the editor shows rates against it.
    std::shared_ptr<LGRCurrency> originalBaseCurrency;

    // Makes the currency the base: every other rate is divided by its rate, its own becomes 1.
    void rebase(const LGREditingCurrencyPtr& base);
    enum class CurrencyRemoval { Removed, NothingSelected, InUse, Everything, NeedsNewBase };
    // Checks a removal of the rows (in any order); with NeedsNewBase the caller asks for a base among the rest and
    // calls again with it.
    CurrencyRemoval removeCurrencies(QList<int> rows, const LGREditingCurrencyPtr& newBase = nullptr);

    // ---- Password -----------------------------------------------------------------------------------------------
    PasswordChange passwordChange = PasswordChange::Unchanged;
    QByteArray passwordDigest; // with Set
    // The choice the two fields make: empty text removes, the placeholder keeps, anything else sets its digest. false
    // when the texts differ.
    bool setPasswordFields(const QString& password, const QString& confirm);
    static QString passwordPlaceholder();

private:
    LGRAccountsDocument* m_document = nullptr;
};

// Saves the edits into the document: replacements, removal records, the category tree, the currencies, every
// account whose currency code changed, the password and the `general` row, all in one savepoint. On failure the rows
// and the document's memory (lists, base currency, accounts' currencies, entries' and schedules' categories and dates,
// password) are as they were, and the errors are in the calling thread's collector. The edits stay usable either way.
bool LGRSaveDocumentEdits(LGRAccountsDocument& document, LGRDocumentEdits& edits);
