/*
 * Serves a document's accounts as a flat two-column list of names and balances, and draws those
 * cells with row height, text offset and lock image under its own control. The model copies
 * nothing: row count, row lookup and cell data are worked out from the document's visible and
 * hidden lists and the controller's show-hidden setting at each call, so a change in these needs a
 * reload before views can follow it. The delegate reads the model through item roles, with one
 * extra role marking a locked balance. Once a row height is set, it paints a row in passes, and a
 * shared pass field tells the style-option step what to leave out.
 */
#include "register/LGRAccountsListModel.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "model/LGRAccount.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountsDocumentController.h"

#include "interface/controls/LGRTextAttachmentCell.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QtMath>
#include <cmath>

LGRAccountsListModel::LGRAccountsListModel(
    LGRAccountsDocument* document, LGRAccountsDocumentController* controller, QObject* parent)
    : QAbstractItemModel(parent)
    , m_document(document)
    , m_controller(controller)
{
}

void LGRAccountsListModel::reload()
{
    // Nothing happens between the two calls because there is no cached data to rebuild. The reset
    // makes attached views ask for rows again, and it drops their selection and persistent
    // indexes, so a selection that must survive has to be set again afterwards.
    beginResetModel();
    endResetModel();
}

int LGRAccountsListModel::showHideRow() const
{
    if (!m_document || m_document->accounts_Hidden().isEmpty())
        return -1;
    // Rows count from zero, so the number of visible accounts is also the row just after them:
    // with 3 visible accounts, rows 0 to 2 are accounts and this is row 3.
    return static_cast<int>(m_document->accounts_Visible().size());
}

QStringList LGRAccountsListModel::accountNames() const
{
    QStringList names;
    if (!m_document)
        return names;
    // Reads both lists directly instead of going through the rows, so hidden names come back even
    // while their rows are collapsed. Visible names come first, and two accounts with the same
    // name give two entries.
    for (const LGRAccountList* list : { &m_document->accounts_Visible(), &m_document->accounts_Hidden() })
        for (const std::shared_ptr<LGRAccount>& account : *list)
            if (account)
                names.append(account->name());
    return names;
}

std::shared_ptr<LGRAccount> LGRAccountsListModel::accountAtRow(int row) const
{
    // The bound is the current row count, so hidden accounts can't be reached while they are
    // collapsed, nor can visible ones while the list reports itself empty.
    if (!m_document || row < 0 || row >= rowCount())
        return nullptr;
    const qsizetype visible = m_document->accounts_Visible().size();
    if (row < visible)
        return m_document->accounts_Visible().at(row);
    if (row == visible)
        return nullptr;
    // Skips the visible rows and the show/hide row. With 3 visible accounts, row 4 gives 4 - 3 - 1
    // = 0, the first hidden account.
    return m_document->accounts_Hidden().at(row - visible - 1);
}

int LGRAccountsListModel::rowOfAccount(const LGRAccount* account) const
{
    for (int row = 0; row < rowCount(); ++row) {
        // The second test matters for a null argument: the show/hide row also yields a null
        // account and would otherwise match it. A hidden account whose row is collapsed isn't
        // found and gives -1.
        if (accountAtRow(row).get() == account && account)
            return row;
    }
    return -1;
}

QModelIndex LGRAccountsListModel::index(int row, int column, const QModelIndex& parent) const
{
    // A valid parent gets no children, which keeps the list flat. The column bound must stay in
    // step with columnCount.
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= 2)
        return {};
    return createIndex(row, column);
}

QModelIndex LGRAccountsListModel::parent(const QModelIndex&) const
{
    return {};
}

int LGRAccountsListModel::rowCount(const QModelIndex& parent) const
{
    // A document that isn't authenticated, or a closing controller, empties the list entirely, so
    // views stop asking for accounts. The row lookups rely on this count for the same protection.
    if (parent.isValid() || !m_document || !m_document->authenticated() || (m_controller && m_controller->isClosing()))
        return 0;
    const int visible = static_cast<int>(m_document->accounts_Visible().size());
    const int hidden = static_cast<int>(m_document->accounts_Hidden().size());
    if (hidden == 0)
        return visible;
    // The 1 is the show/hide row. With 3 visible and 2 hidden accounts this gives 4 rows collapsed
    // and 6 expanded; without a controller the list stays collapsed.
    return visible + 1 + (m_controller && m_controller->showHiddenAccounts() ? hidden : 0);
}

int LGRAccountsListModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant LGRAccountsListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? QObject::tr("Accounts") : QObject::tr("Balance");
    // These identifiers are left untranslated, unlike the titles above, so code can tell the
    // columns apart in every language.
    if (role == Qt::UserRole + 1)
        return section == 0 ? QStringLiteral("accounts") : QStringLiteral("balance");
    return {};
}

Qt::ItemFlags LGRAccountsListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Enabled but not selectable: the row can still be clicked, yet it never becomes part of a
    // selection that is expected to hold accounts.
    if (index.row() == showHideRow())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant LGRAccountsListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const auto account = accountAtRow(index.row());
    if (!account) {
        // A missing account is normal only on the show/hide row; elsewhere the cell stays empty.
        if (index.row() != showHideRow())
            return {};
        if (role == Qt::DisplayRole && index.column() == 0)
            return m_controller && m_controller->showHiddenAccounts() ? QObject::tr("Hide hidden Accounts")
                                                                      : QObject::tr("Show hidden Accounts");
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::AlignCenter);
        if (role == Qt::ForegroundRole)
            return QPalette().color(QPalette::Highlight);
        if (role == Qt::FontRole)
            return LGRAccountsDocumentController::accountsListFont();
        return {};
    }
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    if (index.column() == 0) {
        switch (role) {
        case Qt::DisplayRole:
            return QStringLiteral(" %1").arg(account->name());
        case Qt::DecorationRole: {
            const QImage image = m_controller ? m_controller->AccountsList_ImageForAccount(account.get()) : QImage();
            // An invalid variant, not an empty image, tells the delegate that there is no picture.
            return image.isNull() ? QVariant() : QVariant(image);
        }
        case Qt::FontRole:
            return LGRAccountsDocumentController::accountsListFont();
        default:
            return {};
        }
    }
    // Any balance mode other than 0 shows today's balance in place of the full one. The same value
    // decides the text and the colour below, so the two can't disagree.
    const double value = preferences->accountsListBalanceMode() != 0 ? account->todaysBalance() : account->balance();
    switch (role) {
    case LockedRole:
        return !account->authenticated();
    case Qt::DisplayRole:
        // A locked account shows no amount: its cell draws the lock after the space.
        if (!account->authenticated())
            return QStringLiteral(" ");
        // An account without a currency falls back to two plain decimals, so 12.5 shows as 12.50.
        return QStringLiteral(" %1").arg(account->currency() ? account->currency()->formatter()->stringFromNumber(value)
                                                             : QString::number(value, 'f', 2));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::FontRole:
        return LGRAccountsDocumentController::accountsListFont();
    case Qt::ForegroundRole: {
        // Plain text keeps the list's own colours (and its selection drawing); only a coloured balance says so.
        if (!preferences->useColorsForAccountBalancesAndTotals() && !account->excludedFromAllAccounts())
            return {};
        // Black is the base for an account that is excluded from the totals while balance colours
        // are off; it is then only faded.
        QColor colour = Qt::black;
        // Zero counts as a deposit, since only values below zero take the debit colour.
        if (preferences->useColorsForAccountBalancesAndTotals())
            colour = LGRAccountsDocumentController::colorOf(
                value < 0 ? preferences->debitsColor() : preferences->depositsColor());
        // Scales the existing opacity instead of replacing it, so a preference colour that is
        // already half transparent goes from 0.5 to 0.375.
        if (account->excludedFromAllAccounts())
            colour.setAlphaF(colour.alphaF() * 0.75);
        return colour;
    }
    default:
        return {};
    }
}

// ---- Drawing
// ----------------------------------------------------------------------------------------------------------

int LGRAccountsListDelegate::baselineAdjustment(const QModelIndex& index) const
{
    // The second comparison settles the case where both fonts are the same: the accounts
    // adjustment is then used.
    const QVariant font = index.data(Qt::FontRole);
    if (font.canConvert<QFont>() && font.value<QFont>() == LGRAccountsDocumentController::allAccountsListFont()
        && font.value<QFont>() != LGRAccountsDocumentController::accountsListFont())
        return m_allAccountsAdjustment;
    return m_accountsAdjustment;
}

QSize LGRAccountsListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = VELMImageAndTextCell::sizeHint(option, index);
    // The lock stands after the cell's space, where an amount would be.
    if (index.data(LGRAccountsListModel::LockedRole).toBool())
        size.rwidth()
            += qCeil(VELMNSImageAdditions::imageNamed(QStringLiteral("locksmall")).deviceIndependentSize().width());
    // Replaces only the height, after the lock has widened the cell, so the column still fits its
    // contents.
    if (m_rowHeight > 0)
        size.setHeight(m_rowHeight);
    return size;
}

bool LGRAccountsListDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || index.column() != 0)
        return VELMImageAndTextCell::helpEvent(event, view, option, index);
    // The name as a selected row draws it: bold, after the picture's box (a row without a picture from the cell's
    // start), within the cell's margins.
    const QString text = index.data(Qt::DisplayRole).toString();
    QFont bold = index.data(Qt::FontRole).canConvert<QFont>() ? index.data(Qt::FontRole).value<QFont>() : option.font;
    bold.setBold(true);
    // The style's focus margin plus one pixel, on both sides: a metric of 2 gives 2 * (2 + 1) = 6
    // pixels.
    const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    const int picture = pictureOf(index).isNull() ? 0 : qCeil(imageSize().width()) + imagetoTextPadding();
    const int needed = picture + QFontMetrics(bold).horizontalAdvance(text) + margins;
    if (text.trimmed().isEmpty() || needed <= option.rect.width()) {
        // Closes a tooltip left open by a cut name when the pointer moves on to one that fits.
        // Returning true marks the event as handled, so no default tooltip follows.
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), text.trimmed(), view, option.rect);
    return true;
}

LGRAccountsListDelegate::LGRAccountsListDelegate(QObject* parent)
    : VELMImageAndTextCell(parent)
{
    // Each account's picture, folder or smart folder image in a 40 x 20 box beside the name.
    setImageSize(QSizeF(40, 20));
}

QPointF LGRAccountsListDelegate::lockBaselineOffset(int rowHeight, const QImage& lock)
{
    // A row of 20 and a lock 12 high give -4 + 1 = -3. Truncation goes towards zero, so a row of
    // 17 gives -2.5, then -2, and ends at -1.
    return QPointF(0, std::trunc((rowHeight - lock.deviceIndependentSize().height()) * -0.5) + 1);
}

void LGRAccountsListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    // The base fills in the option first; the pass then strips what it must not draw. Run the
    // other way round, the base would put the text back.
    VELMImageAndTextCell::initStyleOption(option, index);
    switch (m_pass) {
    case Pass::Whole:
        break;
    case Pass::AllButText:
        option->text.clear();
        break;
    case Pass::TextOnly:
        // Nothing is drawn behind the text: the first pass drew the row.
        option->backgroundBrush = Qt::NoBrush;
        // Keeps the column's horizontal alignment but pins the text to the top, so that the
        // shifted rectangle from paint decides its height. Centring would take up part of the
        // shift.
        option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignTop;
        break;
    }
}

void LGRAccountsListDelegate::drawLock(QPainter* painter, const QRect& cell, int top, const QFont& font) const
{
    const QImage lock = VELMNSImageAdditions::imageNamed(QStringLiteral("locksmall"));
    if (lock.isNull())
        return;
    QTextDocument text;
    // A text document has a margin of its own by default, which would move the lock away from the
    // cell's edge and top.
    text.setDocumentMargin(0);
    text.setDefaultFont(font);
    QTextOption right(Qt::AlignRight);
    // Without this, a narrow cell could break the line at the space and push the lock onto a
    // second line.
    right.setWrapMode(QTextOption::NoWrap);
    text.setDefaultTextOption(right);
    // The document needs the handler for the attachment's object type before it can lay out or
    // draw the lock.
    LGRTextAttachmentCell::registerWithDocument(&text);
    QTextCursor cursor(&text);
    QTextCharFormat black;
    black.setForeground(Qt::black);
    cursor.insertText(QStringLiteral(" "), black);
    const int height = m_rowHeight > 0 ? m_rowHeight : cell.height();
    QTextCharFormat attachment = LGRTextAttachmentCell::attachmentFormat(lock, lockBaselineOffset(height, lock));
    attachment.setForeground(Qt::black);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), attachment);
    // Right alignment needs a width to align against; the cell's width puts the lock at its right
    // edge.
    text.setTextWidth(cell.width());
    painter->save();
    painter->setClipRect(cell);
    painter->translate(cell.left(), top);
    text.drawContents(painter);
    painter->restore();
}

void LGRAccountsListDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const bool locked = index.data(LGRAccountsListModel::LockedRole).toBool();
    // With no row height set there is no offset to apply, so the base draws the row in a single
    // pass and the lock is added on top.
    if (m_rowHeight <= 0) {
        VELMImageAndTextCell::paint(painter, option, index);
        if (locked)
            drawLock(painter, option.rect, option.rect.top(), option.font);
        return;
    }
    // The pass is a mutable member because the base's drawing reaches it only through
    // initStyleOption. It must be back at Whole on every way out, or the next row or size request
    // would lose its text.
    m_pass = Pass::AllButText;
    VELMImageAndTextCell::paint(painter, option, index);
    const QFont font
        = index.data(Qt::FontRole).canConvert<QFont>() ? index.data(Qt::FontRole).value<QFont>() : option.font;
    if (locked) {
        m_pass = Pass::Whole;
        drawLock(painter, option.rect, option.rect.top() - baselineAdjustment(index), font);
        return;
    }
    m_pass = Pass::TextOnly;
    QStyleOptionViewItem text = option;
    // Subtracting moves the text up for a positive adjustment and down for a negative one: -3
    // starts it 3 pixels below the row's top.
    text.rect.setTop(option.rect.top() - baselineAdjustment(index));
    // The first pass has already dealt with focus; leaving the flag set could draw a second focus
    // frame around the shifted rectangle.
    text.state &= ~QStyle::State_HasFocus;
    painter->save();
    // Clips to the row's own rectangle, not the shifted one, so moved text can't spill into the
    // neighbouring rows.
    painter->setClipRect(option.rect);
    drawText(painter, text, index);
    painter->restore();
    m_pass = Pass::Whole;
}
