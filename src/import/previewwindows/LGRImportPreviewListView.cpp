#include "import/previewwindows/LGRImportPreviewListView.h"

#include "import/previewwindows/LGRImportPreviewListModel.h"
#include "interface/views/VELMListViewSupport.h"
#include "platform/LWNotificationCenter.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRTextCellHeight.h"

#include <QApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int checkBoxSide = 12;

bool isCheckCell(const QModelIndex& index)
{
    return index.isValid() && index.model()
        && LGRImportPreviewListModel::isCheckColumn(
            index.model()->headerData(index.column(), Qt::Horizontal, LGRRegisterRoles::ColumnIdentifier).toString())
        && index.data(Qt::CheckStateRole).isValid();
}

// The list's cells: every row the list's height with the text inset from its edges, and the check cells as a bare
// box centred in the cell (the standard cell puts it at the left, before a title these cells do not have).
class PreviewCellDelegate : public VELMListItemDelegate {
public:
    explicit PreviewCellDelegate(LGRImportPreviewListView* view)
        : VELMListItemDelegate(view)
        , view(view)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = VELMListItemDelegate::sizeHint(option, index);
        if (view->rowHeight() > 0)
            size.setHeight(view->rowHeight());
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem cell = option;
        const int inset = LGRImportPreviewListView::rowMargin / 2;
        cell.rect.adjust(0, inset, 0, -inset);
        VELMListItemDelegate::paint(painter, cell, index);
        if (!isCheckCell(index))
            return;
        QStyleOptionViewItem box = option;
        box.rect = LGRImportPreviewListView::checkBoxRect(option.rect);
        box.features |= QStyleOptionViewItem::HasCheckIndicator;
        box.state &= ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    bool editorEvent(
        QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option, const QModelIndex& index) override
    {
        const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
            || event->type() == QEvent::MouseButtonDblClick;
        if (!mouse || !isCheckCell(index))
            return VELMListItemDelegate::editorEvent(event, model, option, index);
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() != Qt::LeftButton || !(model->flags(index) & Qt::ItemIsUserCheckable)
            || !LGRImportPreviewListView::checkBoxRect(option.rect).contains(click->position().toPoint()))
            return false;
        // The press flips the box; the release and a second click of a double click are the box's too. (On a row
        // already selected the view hands the delegate no release after a press the delegate took.)
        if (event->type() != QEvent::MouseButtonPress)
            return true;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        VELMListItemDelegate::initStyleOption(option, index);
        // The box is drawn centred by paint; the standard drawing would put a second one at the left.
        if (isCheckCell(index))
            option->features &= ~QStyleOptionViewItem::HasCheckIndicator;
    }

private:
    LGRImportPreviewListView* view;
};

} // namespace

LGRImportPreviewListView::LGRImportPreviewListView(QWidget* parent)
    : LGRAccountEntryOutlineView(parent)
{
    QAbstractItemDelegate* standard = itemDelegate();
    setItemDelegate(new PreviewCellDelegate(this));
    if (standard && standard->parent() == this)
        standard->deleteLater();
    updateRowHeight();
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) { updateRowHeight(); });
}

QRect LGRImportPreviewListView::checkBoxRect(const QRect& cell)
{
    const int side = std::min({ checkBoxSide, cell.width(), cell.height() });
    return QRect(cell.x() + (cell.width() - side) / 2, cell.y() + (cell.height() - side) / 2, side, side);
}

void LGRImportPreviewListView::updateRowHeight()
{
    // The list is in the entries' font, as the register's lists are: its columns are measured in the font its rows
    // draw in. Its header keeps the window's own.
    const QFont entries = LGRAccountsDocumentController::regularTableFont();
    if (font() != entries) {
        if (!header()->testAttribute(Qt::WA_SetFont)) {
            QFont own = header()->font();
            own.setFamilies(own.families());
            if (own.pointSizeF() > 0)
                own.setPointSizeF(own.pointSizeF());
            else
                own.setPixelSize(own.pixelSize());
            own.setWeight(own.weight());
            own.setStyle(own.style());
            header()->setFont(own);
        }
        setFont(entries);
    }
    const int height = LGRRegisterWindowLook::textCellHeight(entries) + rowMargin;
    if (height == m_rowHeight)
        return;
    m_rowHeight = height;
    // The outline measures its rows again only when told its items changed.
    doItemsLayout();
}
