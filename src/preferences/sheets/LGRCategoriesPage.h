#pragma once

#include "preferences/sheets/LGRDocumentEdits.h"

#include <QWidget>
#include <functional>

class LGRCategoryOutlineModel;
class QPushButton;
class VELMListKeys;
class VELMOutlineView;

// The category tree of a sheet's LGRDocumentEdits, shown fully expanded with Add and Remove: the page the
// application's preferences sheet and the document options sheet both show. Names are checked as they are typed (a
// ":" is taken out at once, with its alert) and when the edit ends; a renamed category takes its place in name order;
// removing the selection (its Remove button, or Delete in its window) asks for replacements of categories in use.
class LGRCategoriesPage : public QWidget {
    Q_OBJECT
public:
    explicit LGRCategoriesPage(LGRDocumentEdits& edits, QWidget* parent = nullptr);

    // The replacement window for categories in use; false cancels the removal.
    std::function<bool(LGRCategoryReplacementRequest& request)> runReplacementWindow;

    // Shows the edits' tree again (after they were filled or cleared) with the first category selected.
    void reload();
    void addCategory();
    // Answers whether any category went.
    bool removeCategories();

    void selectCategories(const QList<LGREditingCategoryPtr>& categories);
    // In row order.
    QList<LGREditingCategoryPtr> selectedCategories() const;

    // Ends a rename being typed, which runs its checks; false when a refused name keeps the editor open.
    bool endEditing();
    bool isEditing() const;

    VELMOutlineView* outline() const { return m_outline; }
    LGRCategoryOutlineModel* model() const { return m_model; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* removeButton() const { return m_remove; }
    // The page's row in its window's table of list keys: Delete in the outline removes the selection.
    void answerListKeys(VELMListKeys& keys);

private:
    void syncButtons();

    LGRDocumentEdits& m_edits;
    LGRCategoryOutlineModel* m_model;
    VELMOutlineView* m_outline;
    QPushButton* m_add;
    QPushButton* m_remove;
};
