#include "interface/controls/QKFontMenuItemView.h"

#include "foundation/QKLog.h"
#include "interface/views/VELMKeyText.h"

#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidgetAction>
#include <chrono>
#include <cmath>

namespace {

// The time of the last key any item view saw, shared by all: a space typed soon after another key belongs to the
// menu's type-to-select, not to a choice.
double lastKeyTime = 0.0;

double secondsNow()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Whether the system can draw the family at all: an empty family or one no installed font provides cannot (the
// system font's family always can, whatever name the system gives it).
bool usable(const QFont& font)
{
    const QString family = font.family();
    // Aliases the system lists among its families (such as "Monospace") are drawable though not found by name.
    return !family.isEmpty()
        && (QFontDatabase::hasFamily(family) || family == QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()
            || QFontDatabase::families().contains(family));
}

QFont systemFontOfSize(double points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    return font;
}

QFont familyAtSize(const QFont& font, double size)
{
    QFont sized(font.family());
    sized.setPointSizeF(size);
    return sized;
}

QRectF outwardIntegral(const QRectF& rect)
{
    const double left = std::floor(rect.left());
    const double top = std::floor(rect.top());
    return QRectF(left, top, std::ceil(rect.right()) - left, std::ceil(rect.bottom()) - top);
}

// A check mark of 11 points drawn as a bold stroke.
void drawCheckMark(QPainter& painter, const QPointF& at, const QColor& color)
{
    QPainterPath tick;
    tick.moveTo(at + QPointF(1.0, 5.5));
    tick.lineTo(at + QPointF(4.0, 9.0));
    tick.lineTo(at + QPointF(10.0, 2.0));
    painter.setPen(QPen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
}

constexpr double checkMarkSize = 11.0;

} // namespace

QKFontMenuItemTitleView::QKFontMenuItemTitleView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents); // clicks belong to the item view
}

void QKFontMenuItemTitleView::updateTitle(const QString& text, const QFont& font)
{
    QFont requested = font;
    if (!usable(requested)) {
        QKLog(QStringLiteral("Couldn't show the font menu title %1 in the font %2.  Using the system font.")
                  .arg(text, requested.toString()));
        requested = systemFontOfSize(13.0);
    }
    const double limit = std::trunc(height() - 4.0);
    double size = std::trunc(requested.pointSizeF() > 0 ? requested.pointSizeF() : 13.0);
    QFont sized = familyAtSize(requested, size);
    QRectF measured = outwardIntegral(QFontMetricsF(sized).tightBoundingRect(text));
    // One point less at a time until the name fits; a view too low for any text stops at one point.
    while (measured.height() > limit && size > 1.0) {
        size = std::trunc(size - 0.1);
        sized = familyAtSize(requested, size);
        measured = outwardIntegral(QFontMetricsF(sized).tightBoundingRect(text));
    }
    titleText = text;
    fitted = sized;
    ink = measured;
    box = QRectF(25.0, std::floor((height() - measured.height()) * 0.5), measured.width() + 25.0, measured.height());
    update();
}

void QKFontMenuItemTitleView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    auto* item = qobject_cast<QKFontMenuItemView*>(parentWidget());
    const bool highlighted = item && item->isHighlighted();
    const QColor text = palette().color(highlighted ? QPalette::HighlightedText : QPalette::WindowText);
    painter.setFont(fitted);
    painter.setPen(text);
    // The ink's top goes to the box's top: the baseline lies the ink's height above the ink's bottom.
    painter.drawText(QPointF(box.left() - ink.left(), box.top() - ink.top()), titleText);
    const QWidgetAction* action = item ? item->menuItem() : nullptr;
    if (action && action->isCheckable() && action->isChecked()) {
        painter.setRenderHint(QPainter::Antialiasing);
        drawCheckMark(painter, QPointF(8.0, std::round((height() - checkMarkSize) * 0.5)), text);
    }
}

QKFontMenuItemSelectionView::QKFontMenuItemSelectionView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QKFontMenuItemSelectionView::setShown(bool flag)
{
    if (shown == flag)
        return;
    shown = flag;
    update();
}

void QKFontMenuItemSelectionView::paintEvent(QPaintEvent*)
{
    if (!shown)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().color(QPalette::Highlight));
    painter.drawRoundedRect(QRectF(rect()), 4.0, 4.0);
}

QKFontMenuItemView::QKFontMenuItemView(const QRect& frame, QWidget* parent)
    : QWidget(parent)
    , titleView_(new QKFontMenuItemTitleView(this))
    , selectionView_(new QKFontMenuItemSelectionView(this))
{
    setFixedSize(frame.size());
    move(frame.topLeft());
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // The highlight first, the title above it.
    selectionView_->lower();
    titleView_->raise();
    resizeEvent(nullptr);
}

void QKFontMenuItemView::resizeEvent(QResizeEvent*)
{
    titleView_->setGeometry(rect());
    selectionView_->setGeometry(rect().adjusted(5, 0, -5, 0));
}

QMenu* QKFontMenuItemView::enclosingMenu() const
{
    return qobject_cast<QMenu*>(parentWidget());
}

bool QKFontMenuItemView::isHighlighted() const
{
    const QMenu* menu = enclosingMenu();
    return menu && item && menu->isVisible() && menu->activeAction() == item;
}

void QKFontMenuItemView::deselect()
{
    selectionView_->setShown(false);
}

void QKFontMenuItemView::refreshHighlight()
{
    // While the blink runs it alone decides what the highlight shows.
    if (blinking)
        return;
    selectionView_->setShown(isHighlighted());
    titleView_->update();
}

void QKFontMenuItemView::updateTitle(const QString& text, const QFont& font)
{
    titleView_->updateTitle(text, font);
    setFixedSize(int(titleView_->titleBoundingBox().width() + 25.0), height());
}

QWidgetAction* QKFontMenuItemView::makeItem(
    QMenu* menu, const QString& text, const QFont& font, QComboBox* popUpButton, int index)
{
    auto* action = new QWidgetAction(menu);
    action->setText(text);
    action->setData(index);
    auto* view = new QKFontMenuItemView();
    view->item = action;
    view->setPopUpButton(popUpButton);
    view->updateTitle(text, font);
    action->setDefaultWidget(view);
    menu->addAction(action);
    // Every view follows the menu's current item, so only one highlight shows at a time.
    connect(menu, &QMenu::hovered, view, [view](QAction*) { view->refreshHighlight(); });
    return action;
}

void QKFontMenuItemView::itemSelected()
{
    blinking = true;
    selectionView_->setShown(false);
    titleView_->update();
    QTimer::singleShot(50, this, [this] {
        selectionView_->setShown(true);
        titleView_->update();
        QTimer::singleShot(50, this, [this] { finishChoice(); });
    });
}

void QKFontMenuItemView::finishChoice()
{
    QPointer<QKFontMenuItemView> alive(this);
    QMenu* menu = enclosingMenu();
    if (popUp && item && item->data().isValid())
        popUp->setCurrentIndex(item->data().toInt());
    if (item)
        item->trigger();
    if (!alive)
        return;
    Q_EMIT chosen();
    if (menu)
        menu->close();
}

void QKFontMenuItemView::mousePressEvent(QMouseEvent*)
{
    trackingMouse = true;
}

void QKFontMenuItemView::mouseReleaseEvent(QMouseEvent*)
{
    if (!trackingMouse)
        return;
    trackingMouse = false;
    itemSelected();
}

void QKFontMenuItemView::keyPressEvent(QKeyEvent* event)
{
    if (VELMKeyText::isModifierAlone(event)) {
        event->ignore();
        return;
    }
    const double now = secondsNow();
    const QString characters = event->text();
    const bool choose = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter
        || (characters == QStringLiteral(" ") && now - lastKeyTime > 0.2);
    lastKeyTime = now;
    if (!choose) {
        // The menu moves between items and searches as it does for any item.
        event->ignore();
        return;
    }
    QMenu* menu = enclosingMenu();
    if (!menu) {
        if (isHighlighted())
            itemSelected();
        return;
    }
    for (QAction* action : menu->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        auto* view = widgetAction ? qobject_cast<QKFontMenuItemView*>(widgetAction->defaultWidget()) : nullptr;
        if (view && view->isHighlighted())
            view->itemSelected();
    }
}

void QKFontMenuItemView::enterEvent(QEnterEvent*)
{
    // The mouse makes this the menu's current item, as it does for plain items.
    if (QMenu* menu = enclosingMenu(); menu && item && menu->activeAction() != item)
        menu->setActiveAction(item);
    refreshHighlight();
}

void QKFontMenuItemView::showEvent(QShowEvent*)
{
    // Each opening of the menu starts afresh.
    trackingMouse = false;
    blinking = false;
    refreshHighlight();
}

QKFontPopUpButton::QKFontPopUpButton(QWidget* parent) : QKPopUpButton(parent) { }

QFont QKFontPopUpButton::fontForItem(int index) const
{
    const QVariant font = itemData(index, Qt::FontRole);
    if (font.canConvert<QFont>() && font.isValid())
        return font.value<QFont>();
    return QFont(itemText(index));
}

QMenu* QKFontPopUpButton::makeFontMenu()
{
    auto* menu = new QMenu(this);
    const double size = menu->font().pointSizeF() + 2.0;
    QList<QKFontMenuItemView*> views;
    double widest = 0.0;
    for (int index = 0; index < count(); ++index) {
        if (itemData(index, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator")) {
            menu->addSeparator();
            continue;
        }
        QFont font = fontForItem(index);
        font.setPointSizeF(size);
        QWidgetAction* action = QKFontMenuItemView::makeItem(menu, itemText(index), font, this, index);
        action->setCheckable(true);
        action->setChecked(index == currentIndex());
        action->setEnabled(model()->flags(model()->index(index, modelColumn())) & Qt::ItemIsEnabled);
        auto* view = static_cast<QKFontMenuItemView*>(action->defaultWidget());
        views.append(view);
        const QRectF box = view->titleBoundingBox();
        widest = std::max(widest, box.x() + box.width());
    }
    for (QKFontMenuItemView* view : views)
        view->setFixedSize(int(widest), view->height());
    connect(menu, &QMenu::triggered, this, [this](QAction* action) {
        if (!action->data().isValid())
            return;
        const int index = action->data().toInt();
        setCurrentIndex(index);
        Q_EMIT activated(index);
    });
    return menu;
}

void QKFontPopUpButton::showPopup()
{
    if (shown)
        return;
    QMenu* menu = makeFontMenu();
    shown = menu;
    QAction* under = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().isValid() && action->data().toInt() == currentIndex())
            under = action;
    // The current item opens under the button, as a plain pop-up places it.
    menu->exec(mapToGlobal(QPoint(0, 0)), under);
    if (menu == shown)
        shown = nullptr;
    menu->deleteLater();
}

void QKFontPopUpButton::hidePopup()
{
    if (shown)
        shown->close();
    QKPopUpButton::hidePopup();
}
