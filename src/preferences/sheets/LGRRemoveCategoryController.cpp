/*
 * Asks what replaces each category being removed and writes the answers back into the caller's
 * request. runForCategories drives it: setData builds one pop-up or a table of them, the dialog
 * runs modally, and storeChoices copies the picked identities into newCategories only after OK.
 * One shared window serves all the runs and keeps a bare pointer to the request, so
 * setData(nullptr) has to follow each run, before the request can go away.
 */
#include "preferences/sheets/LGRRemoveCategoryController.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

LGRRemoveCategoryController::LGRRemoveCategoryController(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Replace Categories"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QStackedWidget;
    auto* single = new QWidget;
    auto* singleLayout = new QVBoxLayout(single);
    m_statement = new QLabel;
    // Plain text keeps a category name holding markup, such as "<b>", from being rendered as rich
    // text.
    m_statement->setTextFormat(Qt::PlainText);
    m_statement->setWordWrap(true);
    QFont bold = m_statement->font();
    bold.setBold(true);
    m_statement->setFont(bold);
    auto* message = new QLabel(tr("Choose a Category to assign in its place:"));
    message->setWordWrap(true);
    singleLayout->addWidget(m_statement);
    singleLayout->addWidget(message);
    singleLayout->addStretch();
    m_pages->addWidget(single);

    auto* several = new QWidget;
    auto* severalLayout = new QVBoxLayout(several);
    auto* severalStatement = new QLabel(tr("These Categories are in use in one or more Entries. Choose a Category to "
                                           "assign in place of each:"));
    severalStatement->setWordWrap(true);
    m_table = new QTableWidget(0, 2);
    m_table->setHorizontalHeaderLabels({ tr("Category"), tr("Replace With") });
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    severalLayout->addWidget(severalStatement);
    severalLayout->addWidget(m_table);
    m_pages->addWidget(several);
    layout->addWidget(m_pages);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(460, 300);
}

LGRRemoveCategoryController* LGRRemoveCategoryController::sharedRemoveCategoryController()
{
    // The QPointer turns null if the window is deleted elsewhere, so the next call builds a new
    // one instead of returning a dangling pointer.
    static QPointer<LGRRemoveCategoryController> shared;
    if (!shared)
        shared = new LGRRemoveCategoryController;
    return shared;
}

QComboBox* LGRRemoveCategoryController::makeChoice(const UIID& current) const
{
    auto* box = new QComboBox;
    int selected = -1;
    for (const auto& candidate : std::as_const(m_request->categories)) {
        // The count is read before addItem, so it is the index this candidate is about to get.
        if (candidate->idee() == current)
            selected = box->count();
        box->addItem(candidate->fullName(), QVariant::fromValue(candidate->idee()));
    }
    box->insertSeparator(box->count());
    // The separator takes an index too: with three candidates it is item 3 and "None" is item 4,
    // which count() - 1 selects when no candidate matches.
    box->addItem(tr("None"), QVariant::fromValue(LGRNewRandomIdee()));
    box->setCurrentIndex(selected >= 0 ? selected : box->count() - 1);
    return box;
}

void LGRRemoveCategoryController::setData(LGRCategoryReplacementRequest* request)
{
    m_request = request;
    m_table->setRowCount(0);
    // choiceForRow tells the two layouts apart by m_single, so it must be null again before a
    // table is filled.
    delete m_single;
    m_single = nullptr;
    if (!request)
        return;
    if (request->oldCategories.size() == 1) {
        m_statement->setText(tr("The Category \"%1\" is in use in one or more Entries.").arg(request->oldCategories.first()));
        // The first candidate shows when the window opens, as a pop-up without a selection would.
        m_single = makeChoice(request->categories.isEmpty() ? UIID() : request->categories.first()->idee());
        // Index 2 comes after the statement (0) and the message (1) and before the stretch, so the
        // pop-up sits right under the message.
        static_cast<QVBoxLayout*>(m_pages->widget(0)->layout())->insertWidget(2, m_single);
        m_pages->setCurrentIndex(0);
    } else {
        m_table->setRowCount(static_cast<int>(request->oldCategories.size()));
        for (int row = 0; row < request->oldCategories.size(); ++row) {
            auto* name = new QTableWidgetItem(request->oldCategories.at(row));
            name->setFlags(Qt::ItemIsEnabled);
            m_table->setItem(row, 0, name);
            // value() gives a default identity when newCategories is shorter than oldCategories,
            // and an identity that no candidate has shows as "None".
            m_table->setCellWidget(row, 1, makeChoice(request->newCategories.value(row)));
        }
        m_table->resizeColumnToContents(0);
        m_pages->setCurrentIndex(1);
    }
}

QComboBox* LGRRemoveCategoryController::choiceForRow(int row) const
{
    if (m_single)
        return row == 0 ? m_single : nullptr;
    return qobject_cast<QComboBox*>(m_table->cellWidget(row, 1));
}

void LGRRemoveCategoryController::storeChoices()
{
    if (!m_request)
        return;
    // The loop runs over newCategories, so it fills the slots that exist and never adds one.
    for (int row = 0; row < m_request->newCategories.size(); ++row) {
        QComboBox* box = choiceForRow(row);
        if (!box)
            continue;
        const QVariant chosen = box->currentData();
        m_request->newCategories[row] = chosen.isValid() ? chosen.value<UIID>() : LGRNewRandomIdee();
    }
}

bool LGRRemoveCategoryController::runForCategories(LGRCategoryReplacementRequest& request)
{
    LGRRemoveCategoryController* controller = sharedRemoveCategoryController();
    // The order matters: the choices are read from the pop-ups before setData(nullptr) deletes
    // them and forgets the request.
    controller->setData(&request);
    const bool ok = controller->exec() == QDialog::Accepted;
    if (ok)
        controller->storeChoices();
    controller->hide();
    controller->setData(nullptr);
    return ok;
}
