/*
 * Shows a filter as nested widgets and writes the user's edits straight back into the shared model
 * objects. The filter view stacks one group view per condition group with the name field above
 * them, and each group stacks one row per condition. A row rebuilds its controls from its
 * condition, and its signals all enter conditionUI, which changes the condition and reports
 * through the group and the filter view to the delegate. Size changes travel the same way,
 * announced before and after they happen. Positions count from the parent's bottom edge, so a
 * parent must have its final height before its children are placed.
 */
#include "reports/LGRFilterView.h"

#include "foundation/LGRNumberFormatter.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/VELMNumberFieldLimit.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "platform/LWClock.h"
#include "reports/LGRFilterConditionCodes.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

using namespace LGRFilterConditionCodes;

namespace LGRFilterGeometry {

// Converts a position measured upwards from the parent's bottom edge into Qt's downward one. In a
// parent 40 high, y 2 with height 32 gives a top of 40 - 34 = 6. The result holds only for the
// parent's present height.
QRect flipped(const QWidget* parent, int x, int y, int width, int height)
{
    return { x, parent->height() - (y + height), width, height };
}

void place(QWidget* child, int x, int y, int width, int height)
{
    child->setGeometry(flipped(child->parentWidget(), x, y, width, height));
}

// The reverse of flipped. QRect::bottom() is one less than top plus height, hence the extra 1: top
// 6 and height 32 give bottom 37, and 40 - 37 - 1 = 2.
int y(const QWidget* child)
{
    return child->parentWidget()->height() - child->geometry().bottom() - 1;
}

} // namespace LGRFilterGeometry

namespace {

using LGRFilterGeometry::place;

int32_t todayNumber()
{
    return QKNSDateAdditions::dateNumber(QDateTime(LWClock::today(), QTime(0, 0)));
}

// A number that yields no valid date is shown as today.
QDate dateOfNumber(int32_t number)
{
    const QDateTime date = QKNSDateAdditions::dateWithDateNumber(number);
    return date.isValid() ? date.date() : LWClock::today();
}

int32_t numberOfDate(const QDate& date)
{
    return QKNSDateAdditions::dateNumber(QDateTime(date, QTime(0, 0)));
}

// Stored amounts: the model's fixed form, whatever the user's locale.
LGRNumberFormatter& storedFormatter()
{
    // Built once and handed out by reference, so a setting changed through that reference would
    // stay changed for all later conversions.
    static LGRNumberFormatter formatter = [] {
        LGRNumberFormatter f;
        f.setLocale(QLocale::c());
        f.setNumberStyle(LGRNumberFormatter::DecimalStyle);
        f.setFormat(QStringLiteral("#,##0.00"));
        f.setZeroSymbol(QStringLiteral("0.00"));
        f.setLocalizesFormat(false);
        return f;
    }();
    return formatter;
}

// Shown and typed amounts: the user's locale as it is now.
LGRNumberFormatter shownFormatter()
{
    LGRNumberFormatter f;
    f.setLocale(QLocale());
    f.setNumberStyle(LGRNumberFormatter::DecimalStyle);
    f.setFormat(QStringLiteral("#,##0.00"));
    f.setLocalizesFormat(true);
    return f;
}

// Places the views from the last to the first upwards from y, each at full width, and answers the y above the top one.
template <typename View>
int stackFromBottom(const QList<View*>& views, int y)
{
    // With y 2 and two views 30 high, the last lands at 2, the first at 32, and 62 is returned.
    // The show() matters for views added after the parent became visible, which Qt otherwise
    // leaves hidden.
    for (qsizetype i = views.size() - 1; i >= 0; --i) {
        place(views[i], 0, y, LGRFilterGeometry::width, views[i]->height());
        views[i]->show();
        y += views[i]->height();
    }
    return y;
}

// Translates the titles at the moment of display. Separators keep their tag of -1, by which popUp
// finds them.
QList<std::pair<QString, int>> titled(const Menu& menu)
{
    QList<std::pair<QString, int>> items;
    for (const MenuItem& item : menu)
        items.append({ item.isSeparator() ? QString() : LGRFilterConditionView::tr(item.title.toUtf8().constData()),
            item.tag });
    return items;
}

} // namespace

// ---- Condition row --------------------------------------------------------------------------------------------

LGRFilterConditionView::LGRFilterConditionView(
    const std::shared_ptr<LGRFilterCondition>& condition, LGRFilterConditionGroupView* group, QWidget* parent)
    : QWidget(parent)
    , m_group(group)
{
    // The size comes first because setCondition places the controls against the row's height.
    resize(LGRFilterGeometry::width, LGRFilterGeometry::rowHeight);
    setCondition(condition);
}

// The row shares the condition with the model instead of copying it, so edits take effect in the
// filter at once.
void LGRFilterConditionView::setCondition(const std::shared_ptr<LGRFilterCondition>& condition)
{
    m_condition = condition;
    refreshUI();
}

// Null while the row has no group, the group no filter view or the view no filter, so callers have
// to test it.
LGRAccount* LGRFilterConditionView::account() const
{
    if (!m_group || !m_group->filterView() || !m_group->filterView()->filter())
        return nullptr;
    return m_group->filterView()->filter()->account();
}

// Turns typed text into the stored form, first by the shown format and then by the plain number
// rules of the user's locale. Text that neither can read is stored as zero.
QString LGRFilterConditionView::storedAmount(const QString& shownText)
{
    std::optional<double> value = shownFormatter().numberFromString(shownText.trimmed());
    if (!value) {
        bool ok = false;
        const double read = QLocale().toDouble(shownText.trimmed(), &ok);
        if (ok)
            value = read;
    }
    return storedFormatter().stringFromNumber(value.value_or(0.0));
}

// The way back from storedAmount. The second attempt removes grouping commas, so "1,234.50" is
// read as 1234.50; unreadable or empty data is shown as zero.
QString LGRFilterConditionView::shownAmount(const QString& storedText)
{
    std::optional<double> value = storedFormatter().numberFromString(storedText.trimmed());
    if (!value) {
        bool ok = false;
        const double read = QLocale::c().toDouble(QString(storedText).remove(QLatin1Char(',')).trimmed(), &ok);
        if (ok)
            value = read;
    }
    return shownFormatter().stringFromNumber(value.value_or(0.0));
}

QComboBox* LGRFilterConditionView::popUp(int tag, const QList<std::pair<QString, int>>& menu, int selected)
{
    auto* box = new QComboBox(this);
    box->setProperty("tag", tag);
    for (const auto& [title, itemTag] : menu) {
        if (itemTag == -1)
            box->insertSeparator(box->count());
        else
            box->addItem(title, itemTag);
    }
    // findData gives -1 for a tag that is not in the menu, which leaves the box with nothing
    // selected.
    const int index = box->findData(selected);
    box->setCurrentIndex(index);
    // activated is sent for a user's choice only, also when the same item is chosen again, and not
    // for setCurrentIndex in code.
    connect(box, &QComboBox::activated, this, [this, tag, box] { conditionUI(tag, box); });
    return box;
}

// Drops all controls and builds those the condition's comparison needs. Rebuilding is how the row
// changes between value kinds, so anything typed but not yet stored must be read before this is
// called.
void LGRFilterConditionView::refreshUI()
{
    // While this is set, conditionUI ignores signals, so building controls cannot write half-made
    // values into the condition.
    m_building = true;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Disconnecting comes before hiding, because a line edit that loses the focus sends
        // editingFinished. Deletion is deferred because the rebuild often runs inside a signal of
        // one of these very controls.
        child->disconnect(this);
        child->hide();
        child->deleteLater();
    }
    // Only the controls made below are set again; conditionUI takes a null m_unit or m_data to
    // mean that the comparison has no such control.
    m_category = m_comparison = m_unit = nullptr;
    m_data = nullptr;
    m_date = m_date2 = nullptr;
    if (!m_condition) {
        m_building = false;
        return;
    }
    const LGRFilterCondition& c = *m_condition;
    m_category = popUp(FieldTag, titled(categoryMenu()), c.category());
    // With an account set, the Account Name item stays selectable but carries a warning icon and
    // tooltip.
    if (account()) {
        m_category->setToolTip(tr("Account Name conditions are ignored in Accounts."));
        const int accountName = m_category->findData(100);
        m_category->setItemData(
            accountName, tr("Account Name conditions are only used in All Accounts."), Qt::ToolTipRole);
        m_category->setItemIcon(accountName, style()->standardIcon(QStyle::SP_MessageBoxWarning));
    }
    place(m_category, 6, 6, 160, m_category->sizeHint().height());
    const int tag = logicQualifierUITag(c);
    m_comparison = popUp(ComparisonTag, titled(logicQualifierMenu(c.category())), tag);
    place(m_comparison, 168, 6, 160, m_comparison->sizeHint().height());

    // The text is set before the signal is connected. editingFinished comes on Return or on loss
    // of focus, so the condition is updated per finished edit and not per key.
    auto textField = [this](const QString& text, int width) {
        auto* field = new QLineEdit(this);
        field->setProperty("tag", int(ValueTag));
        field->setText(text);
        place(field, 330, 9, width, std::min(field->sizeHint().height(), 22));
        connect(field, &QLineEdit::editingFinished, this, [this, field] { conditionUI(ValueTag, field); });
        return field;
    };
    auto dateField = [this](const QDate& date, int x) {
        auto* field = new VELMTextDatePicker(this);
        field->setProperty("tag", int(ValueTag));
        // The range is set ahead of the value, so that early dates are already allowed when the
        // value arrives.
        field->datePicker()->setMinimumDate(QDate(1, 1, 1));
        field->datePicker()->setMaximumDate(QDate(9999, 1, 1));
        field->setDateValue(date);
        // Fitted, with room for the longest date of the user's format.
        const QSize size = field->sizeHint();
        place(field, x, 7, size.width() + 16, std::min(size.height(), 24));
        connect(field, &VELMTextDatePicker::action, this, [this, field] { conditionUI(ValueTag, field); });
        return field;
    };
    // The sum is 400: the field starts at 330 and leaves 70 free on its right, 46 of them for the
    // two buttons of 23.
    const int textWidth = LGRFilterGeometry::width - (330 + 6 + 16 + 23 + 2 + 23);
    // The value controls follow the tag, not the field. Only an amount compared by value is
    // reformatted; under "contains" the amount's text is shown as stored, since it is matched as
    // text.
    if (tag < 200 || (tag >= 800 && tag <= 902) || (tag >= 1000 && tag <= 1102)) {
        const bool amount = qualifierUIClass(c) == AmountText;
        m_data = textField(amount ? shownAmount(c.data()) : c.data(), textWidth);
    } else if (tag == 200 || tag == 201 || tag == 202 || tag == 300) {
        m_date = dateField(dateOfNumber(c.data().toInt()), 330);
    } else if (tag == 203 || tag == 204 || tag == 303 || tag == 304) {
        // Data that is empty or not a number reads as 0 and is shown as 1, the lowest count
        // allowed.
        m_data = textField(QString::number(std::clamp(c.data().toInt(), 1, 99999)), 48);
        m_data->setValidator(new QIntValidator(1, 99999, m_data));
        VELMNumberFieldLimit::watch(m_data);
        m_unit = popUp(UnitTag, titled(subQualifierMenuDate()), subQualifierUITag(c.qualifier()));
        // A to-date unit has no count: the whole unit is shown.
        if (m_unit->currentIndex() < 0)
            m_unit->setCurrentIndex(m_unit->findData(subQualifierUITag(c.qualifier()) - 10));
        place(m_unit, 380, 6, 160, m_unit->sizeHint().height());
    } else if (tag == 206 || tag == 306 || tag == 207 || tag == 307) {
        // The two menus differ in the to-date items. Qualifier 45, for instance, selects 612,
        // "month to date", which only the current-unit menu has.
        const bool current = tag == 206 || tag == 306;
        m_unit = popUp(UnitTag, titled(current ? subQualifierMenuDuringCurrentUnit() : subQualifierMenuDuringLastUnit()),
            subQualifierUITag(c.qualifier()));
        place(m_unit, 330, 6, 160, m_unit->sizeHint().height());
    } else if (tag == 211 || tag == 311) {
        // Two dates are stored as two numbers with a comma between them. When there is only one
        // number, both pickers show it.
        const QStringList parts = c.data().split(QLatin1Char(','));
        m_date = dateField(dateOfNumber(parts.value(0).toInt()), 330);
        auto* label = new QLabel(tr("and"), this);
        label->setAlignment(Qt::AlignCenter);
        // QRect::right() is the last column inside the rectangle, so 1 leads past it and 2 is the
        // gap. The second picker's position thus depends on the fitted width of the first.
        const int labelX = m_date->geometry().right() + 1 + 2;
        place(label, labelX, 11, label->sizeHint().width(), label->sizeHint().height());
        m_date2 = dateField(dateOfNumber(parts.value(parts.size() > 1 ? 1 : 0).toInt()), label->geometry().right() + 1 + 2);
    }

    auto button = [this](int tag, const QString& text, int x) {
        auto* b = new QToolButton(this);
        b->setProperty("tag", tag);
        b->setText(text);
        b->setAutoRaise(true);
        place(b, x, 7, 23, 23);
        connect(b, &QToolButton::clicked, this, [this, tag, b] { conditionUI(tag, b); });
        return b;
    };
    m_remove = button(RemoveTag, QStringLiteral("\u2212"), 624);
    m_add = button(AddTag, QStringLiteral("+"), 649);
    // The flag outlives the rebuild, so a row that is alone in its group keeps its new remove
    // button hidden.
    m_remove->setVisible(!m_removeHidden);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->property("tag").isNull() && child != m_remove)
            child->show();
    m_building = false;
    update();
}

// Records the wish as well as acting on it, because refreshUI replaces the button.
void LGRFilterConditionView::hideRemoveButton()
{
    m_removeHidden = true;
    if (m_remove)
        m_remove->hide();
}

void LGRFilterConditionView::showRemoveButton()
{
    m_removeHidden = false;
    if (m_remove)
        m_remove->show();
}

// Reads the field itself, which can be ahead of the condition when the edit has not been finished.
// Without a text field it gives an empty string, so callers that must tell the two apart test
// m_data too.
QString LGRFilterConditionView::typedText() const
{
    return m_data ? m_data->text() : QString();
}

// Takes the signals of all the row's controls, with the tag telling which kind sent it. Each case
// changes the condition first and rebuilds the row only when other controls are needed; the group
// is then told once.
void LGRFilterConditionView::conditionUI(int tag, QWidget* sender)
{
    if (m_building || !m_condition)
        return;
    LGRFilterCondition& c = *m_condition;
    switch (tag) {
    case FieldTag: {
        const int field = m_category->currentData().toInt();
        // Choosing the same field again changes nothing, though the group is still notified at the
        // end.
        if (field == c.category())
            break;
        const int oldClass = categoryUIClass(c);
        // Taken before refreshUI replaces the field; the last edit would otherwise be lost.
        const bool hadText = m_data != nullptr;
        const QString typed = typedText();
        c.setCategory(field);
        const int newClass = categoryUIClass(c);
        // Within one class, as from Description to Notes, comparison and value stay valid and the
        // controls can stay too.
        if (newClass != oldClass) {
            switch (newClass) {
            case AttributeClass:
                c.setLogic(1);
                // Qualifier 130 is shown as tag 600, "is Resolved". Attributes carry no value, so
                // the data is emptied.
                c.setQualifier(130);
                c.setData(QString());
                break;
            case AmountClass:
            case CheckClass:
                // Text, amounts and check numbers share qualifiers 1, 6, 8 and 9, so the
                // comparison is kept between them. Coming from a date or an attribute, nothing
                // carries over and the row starts at "is equal to" 0.
                if (oldClass == TextClass || oldClass == AmountClass || oldClass == CheckClass) {
                    if (hadText) {
                        // A typed amount compared by value is stored in the fixed form; other text as typed.
                        const bool toAmount = newClass == AmountClass
                            && (c.qualifier() == 1 || c.qualifier() == 3 || c.qualifier() == 4);
                        c.setData(toAmount ? storedAmount(typed) : typed);
                    }
                } else {
                    c.setLogic(1);
                    c.setQualifier(1);
                    c.setData(QStringLiteral("0"));
                }
                break;
            case DateClass:
                c.setLogic(1);
                // For a date, qualifier 1 means "is exactly", so the row starts at today's date.
                c.setQualifier(1);
                c.setData(QString::number(todayNumber()));
                break;
            default:
                if (oldClass == DateClass || oldClass == AttributeClass) {
                    c.setLogic(1);
                    c.setQualifier(6);
                    c.setData(QString());
                } else {
                    // Greater than and less than have no item in the text menu, so they become
                    // "contains". The logic is reset with them, as "is not less than" would
                    // otherwise turn into "does not contain".
                    if (c.qualifier() == 3 || c.qualifier() == 4) {
                        c.setLogic(1);
                        c.setQualifier(6);
                    }
                    if (hadText)
                        c.setData(typed);
                }
                break;
            }
            refreshUI();
        }
        break;
    }
    case ComparisonTag: {
        const int chosen = m_comparison->currentData().toInt();
        // The unit defaults to days. A unit already on screen is carried over, and a first switch
        // to "during" starts with months: 206 with 602 gives qualifier 43.
        int unit = 600;
        if (m_unit)
            unit = m_unit->currentData().toInt();
        else if (chosen == 206 || chosen == 207 || chosen == 306 || chosen == 307)
            unit = 602;
        // The class and data have to be read before setQualifier, as they tell what the present
        // value means.
        const int oldClass = qualifierUIClass(c);
        const QString oldData = c.data();
        const QString typed = typedText();
        c.setQualifier(qualifierForLogicQualifierUITag(chosen, unit));
        c.setLogic(logicForLogicQualifierUITag(chosen));
        const int newClass = qualifierUIClass(c);
        // The same class means the same controls and data, as between "is in the last" and "is in
        // the next", so the row is not rebuilt.
        if (newClass == oldClass)
            break;
        switch (newClass) {
        case FreeText:
        case AmountText:
        case CheckNumberText:
            if (oldClass == FreeText || oldClass == AmountText || oldClass == CheckNumberText) {
                // Uses the text in the field rather than the stored data, so moving to a
                // comparison by value puts the amount into the fixed form.
                c.setData(newClass == AmountText ? storedAmount(typed) : typed);
            }
            break;
        case NoValue:
            c.setData(QString());
            break;
        case OneDate:
            c.setData(QString::number(todayNumber()));
            break;
        case CountAndUnit:
            // Two counts keep their first one; anything else starts at 7, which with the default
            // unit reads as the last or next 7 days.
            c.setData(oldClass == TwoCounts ? oldData.section(QLatin1Char(','), 0, 0) : QStringLiteral("7"));
            break;
        case TwoDates:
            // A single date becomes both ends of the range, so "500" turns into "500,500".
            if (oldClass == OneDate)
                c.setData(QStringLiteral("%1,%2").arg(oldData).arg(oldData.toInt()));
            else
                c.setData(QStringLiteral("%1,%2").arg(todayNumber()).arg(todayNumber()));
            break;
        // The current and last unit hold their whole meaning in the qualifier, so the data is left
        // alone.
        default:
            break;
        }
        refreshUI();
        break;
    }
    case ValueTag:
        // What the control's content means is decided by the qualifier, since text fields, counts
        // and dates all report under ValueTag.
        switch (qualifierUIClass(c)) {
        case FreeText:
        case CheckNumberText:
            if (auto* field = qobject_cast<QLineEdit*>(sender))
                c.setData(field->text());
            break;
        case AmountText:
            if (auto* field = qobject_cast<QLineEdit*>(sender)) {
                c.setData(storedAmount(field->text()));
                // Shown again in the user's form of the stored value.
                field->setText(shownAmount(c.data()));
            }
            break;
        case OneDate:
            if (auto* field = qobject_cast<VELMTextDatePicker*>(sender))
                c.setData(QString::number(numberOfDate(field->dateValue())));
            break;
        case CountAndUnit:
            if (auto* field = qobject_cast<QLineEdit*>(sender))
                c.setData(QString::number(std::clamp(field->text().toInt(), 1, 99999)));
            break;
        case TwoDates:
            // Both pickers are read whichever of them changed, because the pair is stored as one
            // string.
            if (m_date && m_date2)
                c.setData(QStringLiteral("%1,%2")
                              .arg(numberOfDate(m_date->dateValue()))
                              .arg(numberOfDate(m_date2->dateValue())));
            break;
        default:
            break;
        }
        break;
    case UnitTag:
        // The new unit keeps the class of the qualifier, so the controls stay as they are.
        c.setQualifier(dateQualifierModifiedBySubQualifier(c.qualifier(), m_unit->currentData().toInt()));
        break;
    case AddTag:
        if (m_group) {
            LGRFilterConditionGroupView* group = m_group;
            // The new row goes directly below this one.
            group->insertNewConditionAtIndex(group->conditionViews().indexOf(this) + 1);
        }
        break;
    case RemoveTag:
        if (m_group) {
            LGRFilterConditionGroupView* group = m_group;
            const qsizetype index = group->conditionViews().indexOf(this);
            group->removeConditionAtIndex(index);
            // Sent here because the return skips the common notification at the end.
            group->conditionDidChange(this);
            deleteLater(); // the group has let go of the row; it goes once its click has been handled
            return;
        }
        break;
    default:
        break;
    }
    if (m_group)
        m_group->conditionDidChange(this);
}

// ---- Condition group ----------------------------------------------------------------------------------------

LGRFilterConditionGroupView::LGRFilterConditionGroupView(
    const std::shared_ptr<LGRFilterConditionGroup>& group, LGRFilterView* filterView, QWidget* parent)
    : QWidget(parent)
    , m_group(group)
    , m_filterView(filterView)
{
    // The height of 40 is provisional; arrangeViews sets the real one once the rows exist.
    resize(LGRFilterGeometry::width, 40);
    // The order has to match the rectangles in layoutFrame, which pairs the two by index. The
    // first must be a corner, as its size sets the thickness of the frame.
    static const char* const names[] = { "top-left", "top", "top-right", "left", "right", "bottom-left", "bottom",
        "bottom-right" };
    for (const char* name : names) {
        auto* image = new QLabel(this);
        image->setPixmap(QPixmap::fromImage(
            VELMNSImageAdditions::imageNamed(QStringLiteral("translucentscoop_%1").arg(QLatin1String(name)))));
        image->setScaledContents(true);
        m_frame.append(image);
    }
    // Rows and model conditions run in parallel: index i in m_rows is condition i of the group.
    // Adding and removing rely on this.
    for (const auto& condition : group->conditions())
        m_rows.append(new LGRFilterConditionView(condition, this, this));
    // A lone row has no remove button, so the user cannot empty the group through it.
    if (m_rows.size() == 1)
        m_rows.first()->hideRemoveButton();
    else if (m_rows.size() > 1)
        m_rows.first()->showRemoveButton();
    arrangeViews();
}

// Spreads the eight images around the group: corners at their own size, edges stretched between
// them. Needs m_frame to be filled. Without a corner image, 8 by 8 is assumed.
void LGRFilterConditionGroupView::layoutFrame()
{
    const QPixmap corner = m_frame.first()->pixmap();
    const int cw = corner.isNull() ? 8 : corner.width();
    const int ch = corner.isNull() ? 8 : corner.height();
    const int w = width(), h = height();
    // Here too y counts from the bottom, so h - ch is the top strip and 0 the bottom one.
    const QRect rects[] = { { 0, h - ch, cw, ch }, { cw, h - ch, w - 2 * cw, ch }, { w - cw, h - ch, cw, ch },
        { 0, ch, cw, h - 2 * ch }, { w - cw, ch, cw, h - 2 * ch }, { 0, 0, cw, ch }, { cw, 0, w - 2 * cw, ch },
        { w - cw, 0, cw, ch } };
    for (int i = 0; i < 8; ++i) {
        // In a group lower than two corners the side height goes negative: an empty group of
        // height 4 with corners of 8 gives 4 - 16 = -12, which is cut to 0.
        place(m_frame[i], rects[i].x(), rects[i].y(), rects[i].width(), std::max(0, rects[i].height()));
        // Keeps the frame behind the rows.
        m_frame[i]->lower();
    }
}

// The height is the sum of the rows plus 2 below and 2 above them, so two rows of 30 make 64; with
// no rows it is 4.
void LGRFilterConditionGroupView::arrangeViews()
{
    int y = 2;
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i)
        y += m_rows[i]->height();
    resizeTo(m_rows.isEmpty() ? 4 : y + 2);
}

// The resize has to come before the stacking, which measures from the bottom edge. The frame is
// laid out explicitly because Qt delays the resize event of a widget that is not yet shown.
void LGRFilterConditionGroupView::resizeTo(int height)
{
    resize(LGRFilterGeometry::width, height);
    // Rows from the bottom up: the last row lowest, 2 points above the bottom edge.
    stackFromBottom(m_rows, 2);
    layoutFrame();
}

void LGRFilterConditionGroupView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutFrame();
}

// Adds a condition to the model and a row at the same index; an index out of range appends. The
// change itself is reported by the row whose button was clicked, not here.
void LGRFilterConditionGroupView::insertNewConditionAtIndex(qsizetype index)
{
    const qsizetype n = m_rows.size();
    if (index < 0 || index > n)
        index = n;
    // Starts as Description "contains" with no text, the same comparison a row gets when it
    // changes from a date to text.
    auto condition = std::make_shared<LGRFilterCondition>(0, 6, 1, QString());
    // The list is copied, extended and written back in order, since addCondition takes no
    // position. The copy is needed because the model's own list is emptied in between.
    LGRFilterConditionList conditions = m_group->conditions();
    conditions.insert(index, condition);
    m_group->removeAllConditions();
    for (const auto& each : conditions)
        m_group->addCondition(each);
    // There will now be at least two rows, so the one that was alone may be removed again.
    if (!m_rows.isEmpty())
        m_rows.first()->showRemoveButton();
    const QSize old = size();
    const QSize grown(width(), height() + LGRFilterGeometry::rowHeight);
    // Must be sent before the resize, because the filter view works out the change from the
    // group's present size.
    if (m_filterView)
        m_filterView->conditionGroupViewWillResize(this, grown);
    auto* row = new LGRFilterConditionView(condition, this, this);
    // The row has to be in the list before resizeTo, which places and shows what the list holds.
    m_rows.insert(index, row);
    resizeTo(grown.height());
    if (m_filterView)
        m_filterView->conditionGroupViewDidResize(this, old);
}

// Removes row and condition at one index. An index out of range, such as the -1 of a row that was
// not found, is ignored.
void LGRFilterConditionGroupView::removeConditionAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_rows.size())
        return;
    LGRFilterConditionView* row = m_rows.takeAt(index);
    row->hide();
    row->setParent(nullptr);
    // Deferred because the row's own click handler may still be running. The row therefore still
    // exists when its height is read for the new size.
    row->deleteLater();
    m_group->removeConditionAtIndex(index);
    if (m_rows.size() == 1)
        m_rows.first()->hideRemoveButton();
    const QSize old = size();
    const QSize shrunk(width(), height() - row->height());
    if (m_filterView)
        m_filterView->conditionGroupViewWillResize(this, shrunk);
    resizeTo(shrunk.height());
    if (m_filterView)
        m_filterView->conditionGroupViewDidResize(this, old);
}

void LGRFilterConditionGroupView::conditionDidChange(LGRFilterConditionView*)
{
    if (m_filterView)
        m_filterView->conditionGroupDidChange(this);
}

// ---- Filter view --------------------------------------------------------------------------------------------

LGRFilterView::LGRFilterView(const std::shared_ptr<LGRFilter>& filter, QWidget* parent)
    : QWidget(parent)
{
    if (filter)
        setFilter(filter);
}

// A null filter is allowed and leaves the view without groups and name field.
void LGRFilterView::setFilter(const std::shared_ptr<LGRFilter>& filter)
{
    m_filter = filter;
    refreshUI();
}

void LGRFilterView::refreshUI()
{
    // The groups are deleted at once, not deferred, so this must not run from within a signal of
    // one of their controls.
    qDeleteAll(m_groups);
    m_groups.clear();
    // The name field is a child of this view and goes with it, so its pointer is only cleared.
    delete m_nameView;
    m_nameView = nullptr;
    m_nameField = nullptr;
    if (!m_filter)
        return;
    for (const auto& group : m_filter->conditionGroups())
        m_groups.append(new LGRFilterConditionGroupView(group, this, this));
    m_nameView = new QWidget(this);
    m_nameView->resize(LGRFilterGeometry::width, 32);
    auto* label = new QLabel(tr("%1:").arg(tr("Smart Folder Name")), m_nameView);
    place(label, 6, 6, label->sizeHint().width(), 22);
    m_nameField = new QLineEdit(m_nameView);
    m_nameField->setProperty("tag", 100);
    m_nameField->setText(m_filter->name());
    const int x = label->geometry().right() + 1 + 2;
    // Takes the width left over beside the label, up to 6 from the right edge.
    place(m_nameField, x, 4, LGRFilterGeometry::width - (x + 6), std::min(m_nameField->sizeHint().height(), 24));
    connect(m_nameField, &QLineEdit::editingFinished, this, [this] { nameEdited(); });
    // A rebuild shows the name view again, even if it was hidden before.
    m_nameShown = true;
    arrangeViews();
}

// Sets the view's height from its groups and places everything. One group of 64 with the name
// shown gives 64 + 6 + 32 = 102; with the name hidden the gap of 6 remains.
void LGRFilterView::arrangeViews()
{
    int height = 0;
    for (const auto* group : std::as_const(m_groups))
        height += group->height();
    height += 6 + (m_nameShown && m_nameView ? 32 : 0);
    if (m_delegate)
        m_delegate->filterViewWillResize(this, QSize(width(), height));
    const QSize old = size();
    // Comes before the stacking, as the positions depend on the new height.
    resize(LGRFilterGeometry::width, height);
    const int y = stackFromBottom(m_groups, 0);
    if (m_nameView) {
        m_nameView->setVisible(m_nameShown);
        if (m_nameShown)
            place(m_nameView, 0, y + 6, LGRFilterGeometry::width, 32);
    }
    if (m_delegate)
        m_delegate->filterViewDidResize(this, old);
}

// Null as long as no filter is set.
QWidget* LGRFilterView::initialFirstResponder() const
{
    return m_nameField;
}

void LGRFilterView::hideNameView()
{
    // Returning early when nothing would change spares the delegate needless resize messages.
    if (!m_nameView || !m_nameShown)
        return;
    m_nameShown = false;
    arrangeViews();
}

void LGRFilterView::showNameView()
{
    if (!m_nameView || m_nameShown)
        return;
    m_nameShown = true;
    arrangeViews();
}

void LGRFilterView::nameEdited()
{
    if (!m_filter)
        return;
    // An empty name is refused: the field shows the filter's name again.
    if (m_nameField->text().isEmpty())
        m_nameField->setText(m_filter->name());
    else
        m_filter->setName(m_nameField->text());
    // Sent after a refused name as well, so the delegate cannot take this call as proof of a
    // change.
    if (m_delegate)
        m_delegate->filterViewFilterDidChange(this, m_filter.get());
}

void LGRFilterView::conditionGroupDidChange(LGRFilterConditionGroupView*)
{
    if (m_delegate)
        m_delegate->filterViewFilterDidChange(this, m_filter.get());
}

// Announces the view's coming size by adding the group's growth to its own: a view 102 high whose
// group goes from 64 to 94 will be 132. Correct only while the group still has its old size.
void LGRFilterView::conditionGroupViewWillResize(LGRFilterConditionGroupView* group, const QSize& size)
{
    if (m_delegate)
        m_delegate->filterViewWillResize(
            this, QSize(width() + size.width() - group->width(), height() + size.height() - group->height()));
}

void LGRFilterView::conditionGroupViewDidResize(LGRFilterConditionGroupView* group, const QSize& oldSize)
{
    // The group has its new size; the view follows it and places every group again.
    const QSize grown(width() + group->width() - oldSize.width(), height() + group->height() - oldSize.height());
    resize(grown);
    // The groups below the changed one stay put, while those above it and the name view move by
    // the difference.
    const int y = stackFromBottom(m_groups, 0);
    if (m_nameView && m_nameShown)
        place(m_nameView, 0, y + 6, LGRFilterGeometry::width, 32);
    if (m_delegate)
        m_delegate->filterViewDidResize(this, grown);
}
