/*
 * Lets the user settle, for each group of categories, which spelling is kept. runForCollisions
 * turns the request into rows, shows the dialog, reads the chosen names and empties the table
 * again. The model owns the rows; a combo box stays open in each "Keep" cell and writes the user's
 * pick back through the model's setData. The "Set All to" menu changes the rows directly instead,
 * so the model and the boxes must be refreshed afterwards. Choices and pop-up entries are numbered
 * differently once a separator is present, and the model's two conversion functions bridge that.
 */
#include "register/accounts/LGRDuplicateCategoriesWindow.h"

#include "interface/controls/VELMPopUpButton.h"

#include "foundation/QKNSStringAdditions.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMPlainText.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextDocument>
#include <QVBoxLayout>

// The order counts, because the first variant becomes a row's starting choice. When both
// capitalising helpers return "Food" for "food", the result is "Food", "food", "FOOD": three
// entries, not four.
QStringList LGRStandardCapitalizations(const QString& spelling)
{
    const QLocale locale;
    QStringList variants;
    for (const QString& variant : { QKNSStringAdditions::stringByCapitalizingEveryWord(spelling),
             QKNSStringAdditions::stringByCapitalizingOnlyFirstWord(spelling), locale.toLower(spelling),
             locale.toUpper(spelling) }) {
        if (!variants.contains(variant))
            variants.append(variant);
    }
    return variants;
}

// The two lists are paired by position and fullNames sets the number of rows, so surplus entries
// in nameArrays are ignored.
QList<LGRDuplicateCategoryRow> LGRDuplicateCategoryRows(const QVariantMap& request)
{
    const QVariantList fullNames = request.value(QStringLiteral("fullNames")).toList();
    const QVariantList nameArrays = request.value(QStringLiteral("nameArrays")).toList();
    QList<LGRDuplicateCategoryRow> rows;
    for (qsizetype i = 0; i < fullNames.size(); ++i) {
        LGRDuplicateCategoryRow row;
        row.fullName = fullNames.at(i).toString();
        // value() gives an invalid QVariant past the end of the list, so a nameArrays that is too
        // short yields no spellings and leads to the fallback below.
        QStringList spellings = nameArrays.value(i).toStringList();
        // The section after the last colon stands in for a missing spelling: "Auto:Fuel" gives
        // "Fuel", and a name without a colon is taken whole.
        if (spellings.isEmpty())
            spellings.append(row.fullName.section(QLatin1Char(':'), -1));
        row.choices = LGRStandardCapitalizations(spellings.first());
        // Must be counted before the group's own spellings are appended, since this number marks
        // where the separator goes.
        row.standardCount = static_cast<int>(row.choices.size());
        // The list has at least one entry even for an empty spelling, so first() is valid.
        row.selected = row.choices.first();
        // Spellings that equal a standard form are not repeated: with "Food", "food", "FOOD"
        // present, the spellings "food" and "fOOD" add only "fOOD".
        for (const QString& spelling : std::as_const(spellings))
            if (!row.choices.contains(spelling))
                row.choices.append(spelling);
        rows.append(row);
    }
    return rows;
}

// The style is applied to each row's current choice, not to its first spelling, and the rows are
// changed in place without any model signal. A caller that passes the model's own rows has to call
// reload afterwards.
void LGRSetAllDuplicateCategories(QList<LGRDuplicateCategoryRow>& rows, int tag)
{
    if (tag < 10 || tag > 13)
        return;
    const QLocale locale;
    for (LGRDuplicateCategoryRow& row : rows) {
        QString styled;
        switch (tag) {
        case 10:
            styled = QKNSStringAdditions::stringByCapitalizingEveryWord(row.selected);
            break;
        case 11:
            styled = QKNSStringAdditions::stringByCapitalizingOnlyFirstWord(row.selected);
            break;
        case 12:
            styled = locale.toUpper(row.selected);
            break;
        // Only tag 13 arrives here, as the range check has turned away everything outside 10 to
        // 13.
        default:
            styled = locale.toLower(row.selected);
            break;
        }
        // Keeps the rule that selected is one of choices. Without it the lookup in data would give
        // -1 and the row's combo box would show no entry.
        if (row.choices.contains(styled))
            row.selected = styled;
    }
}

// ---- Model --------------------------------------------------------------------------------------------------------

LGRDuplicateCategoriesModel::LGRDuplicateCategoriesModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The reset makes persistent indexes into the old rows invalid, which is what the combo box
// handlers test before they write.
void LGRDuplicateCategoriesModel::setRows(const QList<LGRDuplicateCategoryRow>& rows)
{
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

// Announces changes made through the reference from rows(), which the views cannot notice by
// themselves. An empty table is skipped because its last row would be -1, which is no valid index.
void LGRDuplicateCategoriesModel::reload()
{
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 1));
}

// The separator takes up an index of its own. With 3 standard choices out of 5, choices 0 to 2
// keep their index, while 3 and 4 become 4 and 5. Without other spellings there is no separator
// and nothing shifts; -1 stays -1.
int LGRDuplicateCategoriesModel::popUpIndexOfChoice(const LGRDuplicateCategoryRow& row, int choice)
{
    const bool separated = row.choices.size() > row.standardCount;
    return separated && choice >= row.standardCount ? choice + 1 : choice;
}

// The reverse of popUpIndexOfChoice: with 3 standard choices out of 5, pop-up index 3 is the
// separator and gives -1, and index 4 gives choice 3. The upper end is not checked here; setData
// does that.
int LGRDuplicateCategoriesModel::choiceOfPopUpIndex(const LGRDuplicateCategoryRow& row, int popUpIndex)
{
    const bool separated = row.choices.size() > row.standardCount;
    if (separated && popUpIndex == row.standardCount)
        return -1; // the separator
    return separated && popUpIndex > row.standardCount ? popUpIndex - 1 : popUpIndex;
}

int LGRDuplicateCategoriesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int LGRDuplicateCategoriesModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant LGRDuplicateCategoriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const LGRDuplicateCategoryRow& row = m_rows.at(index.row());
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(row.fullName)
            : role == Qt::ToolTipRole  ? QVariant(VELMPlainText::markup(row.fullName))
                                       : QVariant();
    if (role == Qt::DisplayRole)
        return row.selected;
    // The edit role carries a pop-up index and not the text, so it can go straight into
    // setCurrentIndex of a combo box.
    if (role == Qt::EditRole)
        return popUpIndexOfChoice(row, static_cast<int>(row.choices.indexOf(row.selected)));
    return {};
}

// Takes either a pop-up index or a spelling. Any value that converts to an int counts as an index;
// everything else is looked up among the row's choices.
bool LGRDuplicateCategoriesModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() != 1 || index.row() >= m_rows.size())
        return false;
    LGRDuplicateCategoryRow& row = m_rows[index.row()];
    bool isNumber = false;
    const int popUpIndex = value.toInt(&isNumber);
    const int choice = isNumber ? choiceOfPopUpIndex(row, popUpIndex) : static_cast<int>(row.choices.indexOf(value.toString()));
    // Refuses the separator and an unknown spelling, which both arrive as -1, and an index past
    // the end; the row then keeps its choice.
    if (choice < 0 || choice >= row.choices.size())
        return false;
    row.selected = row.choices.at(choice);
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant LGRDuplicateCategoriesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("Category") : tr("Keep");
}

// Cells are not selectable, in line with the table's NoSelection mode, and only the "Keep" column
// can be edited.
Qt::ItemFlags LGRDuplicateCategoriesModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    if (index.column() == 1)
        flags |= Qt::ItemIsEditable;
    return flags;
}

namespace {

// The full name in the small system font, truncated in the middle, its last part bold.
class FullNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Paints in two layers: the style draws the cell without text, then the name is drawn by hand
    // in two fonts. The last part claims its width first and the parent path gets the rest: in 200
    // pixels with a last part of 80, the path is shortened to 120. A last part wider than the cell
    // leaves the path no room and is itself shortened.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem item(option);
        initStyleOption(&item, index);
        const QString text = item.text;
        // Cleared so that the style draws only the cell's background and frame; otherwise the name
        // would appear twice.
        item.text.clear();
        QStyle* style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        // The colon stays with the parent: "Auto:Fuel" is cut at 5 into "Auto:" and "Fuel".
        // Without a colon lastIndexOf gives -1, the cut is 0 and the whole name is drawn bold.
        const int cut = static_cast<int>(text.lastIndexOf(QLatin1Char(':'))) + 1;
        const QString parent = text.left(cut);
        const QString last = text.mid(cut);
        QFont regular = option.font;
        QFont bold = regular;
        bold.setBold(true);
        const QRect area = option.rect.adjusted(4, 0, -4, 0);
        const QFontMetrics boldMetrics(bold);
        const int lastWidth = std::min(boldMetrics.horizontalAdvance(last), area.width());
        const QString shownParent
            = QFontMetrics(regular).elidedText(parent, Qt::ElideMiddle, std::max(0, area.width() - lastWidth));
        painter->save();
        painter->setPen(option.palette.color(QPalette::Text));
        painter->setFont(regular);
        const int parentWidth = QFontMetrics(regular).horizontalAdvance(shownParent);
        painter->drawText(QRect(area.left(), area.top(), parentWidth, area.height()), Qt::AlignVCenter, shownParent);
        painter->setFont(bold);
        painter->drawText(QRect(area.left() + parentWidth, area.top(), area.width() - parentWidth, area.height()),
            Qt::AlignVCenter, boldMetrics.elidedText(last, Qt::ElideMiddle, area.width() - parentWidth));
        painter->restore();
    }
};

// The "keep" pop-up: the standard choices, a separator, the others.
class KeepDelegate : public QStyledItemDelegate {
public:
    KeepDelegate(LGRDuplicateCategoriesModel* model, QObject* parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* box = new QComboBox(parent);
        const LGRDuplicateCategoryRow& row = m_model->rows().at(index.row());
        box->addItems(row.choices);
        // The condition and the position must match those in popUpIndexOfChoice and
        // choiceOfPopUpIndex, or a pick would select a neighbouring spelling.
        if (row.choices.size() > row.standardCount)
            box->insertSeparator(row.standardCount);
        // The box outlives this call, and a plain index must not be stored that long. After a
        // model reset this one is invalid and the handler does nothing.
        const QPersistentModelIndex cell(index);
        // activated fires when the user picks an entry, not on setCurrentIndex, so refreshing a
        // box from the model does not write back to it. The pick is stored at once, without
        // waiting for the editor to close.
        QObject::connect(box, &QComboBox::activated, box, [this, cell](int popUpIndex) {
            if (cell.isValid())
                m_model->setData(cell, popUpIndex);
        });
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        static_cast<QComboBox*>(editor)->setCurrentIndex(index.data(Qt::EditRole).toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex());
    }

private:
    LGRDuplicateCategoriesModel* m_model;
};

} // namespace

// ---- Window -------------------------------------------------------------------------------------------------------

LGRResolveDuplicateCategoriesController::LGRResolveDuplicateCategoriesController(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("ResolveDuplicateCategories");
    setWindowTitle(tr("Duplicate Categories"));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel;
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::RichText);
    const auto message = QKComboBoxCellAdditions::attributedStringWithHTMLStringFontSize(
        tr("Choose the version of each Category you'd like to keep or click the <strong>Cancel</strong> button to see "
           "a reminder the next time you open this document."),
        static_cast<float>(QKAlert::messageFont().pointSizeF()));
    m_message->setText(message ? message->toHtml()
                               : tr("Choose the version of each Category you'd like to keep or click the Cancel button "
                                    "to see a reminder the next time you open this document."));
    layout->addWidget(m_message);

    m_model = new LGRDuplicateCategoriesModel(this);
    m_table = new QTableView;
    // Has to come before the column sizes are set, because the header has no sections until it
    // knows the model's two columns.
    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setFixedHeight(17 + 4);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->resizeSection(1, 200);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setItemDelegateForColumn(0, new FullNameDelegate(m_table));
    m_table->setItemDelegateForColumn(1, new KeepDelegate(m_model, m_table));
    QFont small = m_table->font();
    // One point smaller, but at least 8: 13 becomes 12. The limit also covers a font sized in
    // pixels, whose pointSizeF is -1.
    small.setPointSizeF(std::max(8.0, small.pointSizeF() - 1));
    m_table->setFont(small);
    layout->addWidget(m_table, 1);

    auto* bottom = new QHBoxLayout;
    // A pull-down titled "Set All to": choosing a style never becomes the button's title.
    m_action = new VELMPopUpButton;
    m_action->setObjectName("actionButton");
    m_action->setTitle(tr("Set All to"));
    m_action->setPullsDown(true);
    const QList<std::pair<int, QString>> styles = { { 10, tr("Every Word Capitalized") },
        { 11, tr("Only First Word Capitalized") }, { 12, tr("Every Word in Uppercase") },
        { 13, tr("Every Word in Lowercase") } };
    for (const auto& [tag, title] : styles)
        VELMPopUpButton::setTagOfItem(m_action->addItemWithTitle(title), tag);
    connect(m_action->itemMenu(), &QMenu::triggered, this, [this](QAction* item) { action(VELMPopUpButton::tagOfItem(item)); });
    bottom->addWidget(m_action);
    bottom->addStretch();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(buttons);
    layout->addLayout(bottom);
    resize(520, 300);
}

LGRResolveDuplicateCategoriesController* LGRResolveDuplicateCategoriesController::sharedResolveDuplicateCategoriesController()
{
    static LGRResolveDuplicateCategoriesController* shared = new LGRResolveDuplicateCategoriesController;
    return shared;
}

// Persistent editors show each row's pop-up without a click. They belong to the current rows, so
// they have to be opened again whenever the rows are replaced.
void LGRResolveDuplicateCategoriesController::openEditors()
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_table->openPersistentEditor(m_model->index(row, 1));
}

// The order matters: the old editors are closed while their indexes still exist, then the rows are
// replaced, then new editors are opened. Passing nullopt leaves an empty table.
void LGRResolveDuplicateCategoriesController::setData(const std::optional<QVariantMap>& request)
{
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_table->closePersistentEditor(m_model->index(row, 1));
    m_model->setRows(request ? LGRDuplicateCategoryRows(*request) : QList<LGRDuplicateCategoryRow>());
    openEditors();
}

QStringList LGRResolveDuplicateCategoriesController::selectedNames() const
{
    QStringList names;
    for (const LGRDuplicateCategoryRow& row : m_model->rows())
        names.append(row.selected);
    return names;
}

// The rows are edited behind the model's back, so reload repaints the cells, and the open boxes
// are then set one by one from the edit role.
void LGRResolveDuplicateCategoriesController::action(int tag)
{
    LGRSetAllDuplicateCategories(m_model->rows(), tag);
    m_model->reload();
    // The pop-ups show the new choices.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (auto* box = qobject_cast<QComboBox*>(m_table->indexWidget(m_model->index(row, 1))))
            box->setCurrentIndex(m_model->index(row, 1).data(Qt::EditRole).toInt());
}

QStringList LGRResolveDuplicateCategoriesController::runForCollisions(const QVariantMap& request)
{
    setData(request);
    const int answer = exec();
    // Read before the rows are cleared on the next line, which would leave no names to return. The
    // shared window thus keeps nothing of a finished question. An accepted request without rows
    // gives the same empty list as a cancelled one.
    const QStringList names = selectedNames();
    setData(std::nullopt);
    return answer == QDialog::Accepted ? names : QStringList();
}
