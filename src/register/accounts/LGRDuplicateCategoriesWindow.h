#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QComboBox;
class QLabel;
class QTableView;
class VELMPopUpButton;

// One row of the duplicate-category question: a group of categories whose full names differ only in letter case.
struct LGRDuplicateCategoryRow {
    QString fullName; // of the group's first category
    QStringList choices; // the standard capitalisations of the first spelling, then the group's other spellings
    int standardCount = 0; // how many of the choices are standard capitalisations
    QString selected;
};

// Every word capitalised, only the first word capitalised, lower case, upper case: duplicates dropped.
QStringList LGRStandardCapitalizations(const QString& spelling);
// The rows of a request {"fullNames", "nameArrays"}; each starts on its first standard capitalisation. Rows whose
// spellings are missing are left out of nothing: a row without spellings offers its full name's last part.
QList<LGRDuplicateCategoryRow> LGRDuplicateCategoryRows(const QVariantMap& request);
// "Set All to" (tags 10 every word capitalised, 11 only the first word, 12 upper case, 13 lower case): each row
// takes the style applied to its current choice when that is one of its choices, else keeps its choice.
void LGRSetAllDuplicateCategories(QList<LGRDuplicateCategoryRow>& rows, int tag);

// The rows as a table: "category" (the full name, its last part drawn bold) and "keep" (the chosen spelling; edited
// through a pop-up whose standard choices are set apart from the others by a separator).
class LGRDuplicateCategoriesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LGRDuplicateCategoriesModel(QObject* parent = nullptr);
    void setRows(const QList<LGRDuplicateCategoryRow>& rows);
    QList<LGRDuplicateCategoryRow>& rows() { return m_rows; }
    void reload();

    // The pop-up index of a row's choice (past the separator for the non-standard ones), and back.
    static int popUpIndexOfChoice(const LGRDuplicateCategoryRow& row, int choice);
    static int choiceOfPopUpIndex(const LGRDuplicateCategoryRow& row, int popUpIndex);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<LGRDuplicateCategoryRow> m_rows;
};

// Asks which spelling each group of duplicate categories keeps, in an application-modal window. It only chooses
// names; the caller merges.
class LGRResolveDuplicateCategoriesController : public QDialog {
    Q_OBJECT
public:
    explicit LGRResolveDuplicateCategoriesController(QWidget* parent = nullptr);
    static LGRResolveDuplicateCategoriesController* sharedResolveDuplicateCategoriesController();

    // The entry point for the merge after loading: the request is LGRCategoryCollisionQuestion's {"fullNames",
    // "nameArrays"}; the answer holds, per row, the name the group's first category takes, or is empty when the user
    // cancelled (nothing may be merged then; the question comes back at the next opening).
    QStringList runForCollisions(const QVariantMap& request);
    // The same without a window: the rows are filled and answer decides like a person would (tests, scripts).
    void setData(const std::optional<QVariantMap>& request);
    QStringList selectedNames() const;
    // "Set All to" with the menu item's tag.
    void action(int tag);

    QTableView* tableView() const { return m_table; }
    VELMPopUpButton* actionButton() const { return m_action; }
    QLabel* messageField() const { return m_message; }
    LGRDuplicateCategoriesModel* model() const { return m_model; }

private:
    void openEditors();

    LGRDuplicateCategoriesModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    VELMPopUpButton* m_action = nullptr;
    QLabel* m_message = nullptr;
};
