#pragma once

#include "preferences/sheets/LGRDocumentEdits.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QStackedWidget;
class QTableWidget;

// Asks which category takes the place of each category in use that is being removed (or none). One category: a
// statement and a pop-up; several: a table of old and new categories. The answers are written into the request's
// newCategories (a null-creator identity for "None"). Shared by the preferences sheet and the document options sheet.
class LGRRemoveCategoryController : public QDialog {
    Q_OBJECT
public:
    explicit LGRRemoveCategoryController(QWidget* parent = nullptr);
    static LGRRemoveCategoryController* sharedRemoveCategoryController();
    // true after OK (the request holds the choices); false after Cancel, when the caller drops the request.
    static bool runForCategories(LGRCategoryReplacementRequest& request);

    // Fills the window for a request; the choices can then be made through the pop-ups.
    void setData(LGRCategoryReplacementRequest* request);
    // The choice pop-up of a row: the candidates by full name, a separator, then "None".
    QComboBox* choiceForRow(int row) const;
    QLabel* statementField() const { return m_statement; }
    // Writes the pop-ups' choices into the request.
    void storeChoices();

private:
    QComboBox* makeChoice(const UIID& current) const;

    LGRCategoryReplacementRequest* m_request = nullptr;
    QStackedWidget* m_pages;
    QLabel* m_statement;
    QComboBox* m_single = nullptr;
    QTableWidget* m_table;
};
