#include "preferences/sheets/LGRCategoriesPage.h"

#include "interface/views/LGRColumnWidths.h"
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMOutlineView.h"
#include "preferences/sheets/LGRCategoryOutlineModel.h"
#include "preferences/sheets/LGRDocumentEditsPages.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The name editor: a ":" separates the levels of a full name, so one typed or pasted anywhere is taken out at once,
// with the alert that says why, rather than only when the edit ends.
// Runs an alert once control is back in the event loop. The alerts of this page answer something the line editor,
// the view or a drop did; run inside that signal or event, their modal loop would let the view close and delete the
// editor (it loses focus to the alert) while the editor's own code is still running on the stack.
void alertAfterThisEvent(QObject* context, std::function<void()> alert)
{
    QMetaObject::invokeMethod(context, std::move(alert), Qt::QueuedConnection);
}

// Set on a name editor while the alert about a ':' typed into it is up.
constexpr const char* refusingColon = "refusingColon";

class CategoryNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* field = qobject_cast<QLineEdit*>(editor)) {
            QObject* page = this->parent();
            QObject::connect(field, &QLineEdit::textEdited, field, [field, page](const QString& text) {
                if (!text.contains(QLatin1Char(':')))
                    return;
                // The cursor keeps its place among the characters that stay.
                const int cursor = field->cursorPosition();
                const int before = static_cast<int>(text.left(cursor).count(QLatin1Char(':')));
                field->setText(QString(text).remove(QLatin1Char(':')));
                field->setCursorPosition(cursor - before);
                field->setProperty(refusingColon, true);
                alertAfterThisEvent(page, [guarded = QPointer<QLineEdit>(field)] {
                    LGRDocumentEditsPages::categoryNameRefused(LGRDocumentEdits::NameProblem::Reserved, QString());
                    // Answered, the person types on in the name where they were.
                    if (!guarded)
                        return;
                    guarded->setProperty(refusingColon, false);
                    if (!guarded->isVisible())
                        return;
                    guarded->activateWindow();
                    guarded->setFocus(Qt::OtherFocusReason);
                });
            });
        }
        return editor;
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        // The alert takes the focus from the editor; that ends no edit, or the name would be stored half typed.
        if (event->type() == QEvent::FocusOut && object->property(refusingColon).toBool())
            return false;
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

// The categories as an indented list: every parent stays open, so its rows draw no disclosure triangle (one that
// could not be clicked would only mislead); the indentation alone shows which category a subcategory belongs to.
class CategoryOutline : public VELMOutlineView {
public:
    using VELMOutlineView::VELMOutlineView;

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override { }
};

} // namespace

LGRCategoriesPage::LGRCategoriesPage(LGRDocumentEdits& edits, QWidget* parent)
    : QWidget(parent)
    , m_edits(edits)
    , m_model(new LGRCategoryOutlineModel(edits, this))
{
    auto* layout = new QVBoxLayout(this);
    m_outline = new CategoryOutline;
    m_outline->setModel(m_model);
    m_outline->setItemDelegateForColumn(0, new CategoryNameDelegate(m_outline));
    m_outline->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_outline->setDragDropMode(QAbstractItemView::InternalMove);
    m_outline->setDragEnabled(true);
    m_outline->setAcceptDrops(true);
    m_outline->setDropIndicatorShown(true);
    // Always fully expanded: a row is then a place in the flat list of the edits.
    m_outline->setItemsExpandable(false);
    m_outline->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // Return ends a rename where it is: the renamed category stays the one chosen, so Remove acts on it, not on the
    // row below that the edit would otherwise move on to.
    m_outline->setReturnKeyBehavior(0);
    // The names take the width; the mark of a category in use keeps room for its title.
    LGRColumnWidths::Rule columns;
    columns.holds
        = [](int column) { return column == 0 ? LGRColumnWidths::Holds::rest : LGRColumnWidths::Holds::value; };
    LGRColumnWidths::share(m_outline, m_outline->header(), columns);
    layout->addWidget(m_outline, 1);
    auto* buttons = new QHBoxLayout;
    m_add = new QPushButton(tr("Add"));
    m_remove = new QPushButton(tr("Remove"));
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(m_add, &QPushButton::clicked, this, &LGRCategoriesPage::addCategory);
    connect(m_remove, &QPushButton::clicked, this, &LGRCategoriesPage::removeCategories);
    connect(m_model, &QAbstractItemModel::modelReset, m_outline, &QTreeView::expandAll);
    connect(m_outline->selectionModel(), &QItemSelectionModel::selectionChanged, this, &LGRCategoriesPage::syncButtons);
    // A renamed category takes its place in name order once the edit has ended.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] {
        QTimer::singleShot(1, this, [this] {
            const QList<LGREditingCategoryPtr> selected = selectedCategories();
            m_edits.sortCategories();
            m_model->reload();
            selectCategories(selected);
        });
    });
    // A refused name comes from the view committing its editor, a refused drop from the drop itself.
    connect(m_model, &LGRCategoryOutlineModel::nameRefused, this,
        [this](LGRDocumentEdits::NameProblem problem, const QString&, const QString& sibling) {
            alertAfterThisEvent(
                this, [problem, sibling] { LGRDocumentEditsPages::categoryNameRefused(problem, sibling); });
        });
    connect(m_model, &LGRCategoryOutlineModel::dropRefused, this, [this](LGRDocumentEdits::DropProblem, int count) {
        alertAfterThisEvent(this, [count] { LGRDocumentEditsPages::categoryDropRefused(count); });
    });
    connect(m_model, &LGRCategoryOutlineModel::moved, this,
        [this](const QList<LGREditingCategoryPtr>& moved) { selectCategories(moved); });
    syncButtons();
}

void LGRCategoriesPage::reload()
{
    m_model->reload();
    const QList<LGREditingCategoryPtr> rows = m_edits.flatCategories();
    if (rows.isEmpty()) {
        m_outline->reset();
        syncButtons();
        return;
    }
    selectCategories({ rows.first() });
    m_outline->setCurrentIndex(m_model->indexOfCategory(rows.first()));
}

void LGRCategoriesPage::syncButtons()
{
    m_remove->setEnabled(!selectedCategories().isEmpty());
}

QList<LGREditingCategoryPtr> LGRCategoriesPage::selectedCategories() const
{
    // The tree is shown fully expanded, so the flat order is the row order.
    const QList<LGREditingCategoryPtr> flat = m_edits.flatCategories();
    QList<LGREditingCategoryPtr> selected;
    for (const QModelIndex& index : m_outline->selectionModel()->selectedRows(0))
        if (auto category = m_model->categoryAt(index))
            selected.append(category);
    std::sort(selected.begin(), selected.end(), [&](const LGREditingCategoryPtr& a, const LGREditingCategoryPtr& b) {
        return flat.indexOf(a) < flat.indexOf(b);
    });
    return selected;
}

void LGRCategoriesPage::selectCategories(const QList<LGREditingCategoryPtr>& categories)
{
    m_outline->expandAll();
    m_outline->selectionModel()->clearSelection();
    for (const auto& category : categories) {
        const QModelIndex index = m_model->indexOfCategory(category);
        if (!index.isValid())
            continue;
        m_outline->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_outline->scrollTo(index, QAbstractItemView::PositionAtCenter);
    }
    syncButtons();
}

void LGRCategoriesPage::addCategory()
{
    if (!m_edits.isFilled())
        return;
    const auto made = m_edits.addCategory(selectedCategories());
    m_model->reload();
    selectCategories({ made });
    const QModelIndex index = m_model->indexOfCategory(made);
    m_outline->setCurrentIndex(index);
    m_outline->edit(index);
}

bool LGRCategoriesPage::removeCategories()
{
    if (!m_edits.isFilled())
        return false;
    LGREditingCategoryPtr select;
    if (!LGRDocumentEditsPages::removeCategories(m_edits, selectedCategories(), runReplacementWindow, select))
        return false;
    m_model->reload();
    selectCategories(select ? QList<LGREditingCategoryPtr> { select } : QList<LGREditingCategoryPtr>());
    return true;
}

bool LGRCategoriesPage::isEditing() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != m_outline && m_outline->isAncestorOf(focus);
}

void LGRCategoriesPage::answerListKeys(VELMListKeys& keys)
{
    keys.answer({ m_outline, VELMListKeys::Key::Delete, VELMListKeys::taking([this] { removeCategories(); }), {},
        QStringLiteral("the categories list") });
}

bool LGRCategoriesPage::endEditing()
{
    m_outline->setFocus(); // commits an open editor, which runs the name checks
    return !isEditing();
}
