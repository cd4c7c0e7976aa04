/*
 * Shows a pop-up in which a repeat pattern is ticked together, and keeps that pattern as bit masks
 * in m_values. customizeSchedule is the way in: it loads the remembered pattern into a shared
 * editor, waits in runAtPoint and writes the result back only after OK. Clicks travel from the
 * grids through gridToggled into the masks, and syncInterface carries the masks back to the
 * buttons, with m_syncing keeping the two directions from feeding each other. Buttons, keys,
 * outside clicks and loss of focus all end the run through stop, which does nothing when no run is
 * active.
 */
#include "register/schedules/LGRCustomScheduleEditor.h"

#include "interface/controls/LGRSheetControls.h"
#include "interface/controls/QKSegmentedControl.h"
#include "model/recurring/LGRAccountSchedule.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <map>

namespace {

// Each id is the mask bit itself: Sunday is 1, Monday 2, Saturday 64. The three kinds of day
// follow as 128, 256 and 512 and are left out for the weekly editor.
QList<std::pair<int, QString>> weekdayCells(bool withKindsOfDay)
{
    QList<std::pair<int, QString>> cells;
    const char* const names[] = { "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday" };
    for (int i = 0; i < 7; ++i)
        cells.append({ 1 << i, QObject::tr(names[i]) });
    if (withKindsOfDay) {
        cells.append({ 1 << 7, QObject::tr("Day") });
        cells.append({ 1 << 8, QObject::tr("Weekday") });
        cells.append({ 1 << 9, QObject::tr("Weekend Day") });
    }
    return cells;
}

// First is 1, Fourth 8 and Thirteenth 4096. Last has a bit of its own above all of these, so it
// means the same whether 4 or 13 ordinals are shown. The count must not exceed the 13 names.
QList<std::pair<int, QString>> ordinalCells(int count)
{
    const char* const names[] = { "First", "Second", "Third", "Fourth", "Fifth", "Sixth", "Seventh", "Eighth", "Ninth",
        "Tenth", "Eleventh", "Twelfth", "Thirteenth" };
    QList<std::pair<int, QString>> cells;
    for (int i = 0; i < count; ++i)
        cells.append({ 1 << i, QObject::tr(names[i]) });
    cells.append({ 0x8000, QObject::tr("Last") });
    return cells;
}

} // namespace

LGRCustomScheduleEditor::LGRCustomScheduleEditor(Kind kind, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("customScheduleEditor"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    auto* layout = new QGridLayout(this);
    // The next free layout row. After each grid it must move on by the rows that grid fills, or
    // sections would overlap: 12 months in 6 columns take 2, 31 days in 7 columns take 5, and 14
    // ordinals take 2.
    int row = 0;
    const bool hasForms = kind == Kind::Month || kind == Kind::Year;
    if (kind == Kind::Year) {
        QList<std::pair<int, QString>> months;
        // QLocale counts months from 1 while the bits start at 0, so January has id 1 and December
        // 2048.
        for (int i = 0; i < 12; ++i)
            months.append({ 1 << i, QLocale().monthName(i + 1, QLocale::ShortFormat) });
        layout->addWidget(new QLabel(tr("In:")), row++, 0, 1, 7);
        m_inMonths = makeGrid(months, 6, layout, row);
        row += 2;
        connect(m_inMonths, &QButtonGroup::idToggled, this,
            [this](int id, bool on) { gridToggled(m_inMonths, m_values.inMonths, id, on, false); });
    }
    if (hasForms) {
        m_intervalType = new QButtonGroup(this);
        m_intervalType->setExclusive(true);
        auto* each = new QRadioButton(tr("Each:"));
        m_intervalType->addButton(each, 10);
        layout->addWidget(each, row++, 0, 1, 7);
        QList<std::pair<int, QString>> days;
        // Unlike the other grids, the ids here are bit numbers from 0 to 30, so the cell reading
        // 31 has id 30. The last argument of gridToggled, true for this grid alone, tells it to
        // shift.
        for (int t = 0; t < 31; ++t)
            days.append({ t, QString::number(t + 1) });
        m_eachDays = makeGrid(days, 7, layout, row);
        row += 5;
        connect(m_eachDays, &QButtonGroup::idToggled, this,
            [this](int id, bool on) { gridToggled(m_eachDays, m_values.eachDay, id, on, true); });
        auto* onThe = new QRadioButton(tr("On the:"));
        m_intervalType->addButton(onThe, 0);
        layout->addWidget(onThe, row++, 0, 1, 7);
        // idClicked comes only from a click, not from setChecked, so the syncInterface call here
        // cannot trigger itself. The button id is stored directly as the interval type.
        connect(m_intervalType, &QButtonGroup::idClicked, this, [this](int id) {
            m_values.intervalType = id;
            syncInterface();
        });
    } else if (kind == Kind::Quarter) {
        layout->addWidget(new QLabel(tr("On the:")), row++, 0, 1, 7);
    } else {
        layout->addWidget(new QLabel(tr("On:")), row++, 0, 1, 7);
    }
    if (kind != Kind::Week) {
        m_onDaysQualifiers = makeGrid(ordinalCells(kind == Kind::Quarter ? 13 : 4), 7, layout, row);
        row += kind == Kind::Quarter ? 2 : 1;
        connect(m_onDaysQualifiers, &QButtonGroup::idToggled, this,
            [this](int id, bool on) { gridToggled(m_onDaysQualifiers, m_values.onDaysQualifier, id, on, false); });
    }
    m_onDaysDays = makeGrid(weekdayCells(kind != Kind::Week), 7, layout, row);
    row += kind == Kind::Week ? 1 : 2;
    connect(m_onDaysDays, &QButtonGroup::idToggled, this,
        [this](int id, bool on) { gridToggled(m_onDaysDays, m_values.onDays, id, on, false); });

    // Fills in m_ok and m_cancel, so the connections below have to come after it.
    layout->addLayout(LGROKCancelRow(m_ok, m_cancel), row, 0, 1, 7);
    connect(m_ok, &QPushButton::clicked, this, [this] { stop(1); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { stop(0); });
    syncInterface();
}

LGRCustomScheduleEditor::~LGRCustomScheduleEditor() = default;

LGRCustomScheduleEditor* LGRCustomScheduleEditor::sharedEditorForIntervalType(int32_t repeatIntervalType)
{
    // The map does not own the editors. A QPointer turns null when its widget is destroyed, and
    // the next request then builds a new one.
    static std::map<int32_t, QPointer<LGRCustomScheduleEditor>> editors;
    Kind kind;
    switch (repeatIntervalType) {
    case LGRRepeatInterval::EveryNWeeks:
        kind = Kind::Week;
        break;
    case LGRRepeatInterval::EveryNMonths:
        kind = Kind::Month;
        break;
    case LGRRepeatInterval::EveryNYears:
        kind = Kind::Year;
        break;
    case LGRRepeatInterval::EveryNQuarters:
        kind = Kind::Quarter;
        break;
    default:
        return nullptr;
    }
    QPointer<LGRCustomScheduleEditor>& editor = editors[repeatIntervalType];
    if (!editor) {
        editor = new LGRCustomScheduleEditor(kind);
        // Lives as long as the application.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, editor, &QObject::deleteLater);
    }
    return editor;
}

bool LGRCustomScheduleEditor::customizeSchedule(
    LGRAccountSchedule& schedule, QVariantMap& editDictionary, const QPoint& globalPoint)
{
    // Runs before the editor is looked up, so the values read below start from the schedule as it
    // stands.
    LGRCustomSchedulePatterns::syncScheduleToDictionary(schedule, editDictionary);
    LGRCustomScheduleEditor* editor = sharedEditorForIntervalType(schedule.repeatIntervalType());
    if (!editor)
        return false;
    // The editor is shared between calls, so this also replaces whatever an earlier, cancelled run
    // left in it.
    editor->setValues(LGRCustomSchedulePatterns::valuesForKind(editDictionary, schedule.repeatIntervalType()));
    if (editor->runAtPoint(globalPoint) != 1)
        return false;
    // The schedule is changed first and the dictionary refreshed from it afterwards; the other way
    // round, the dictionary would keep the old pattern.
    LGRCustomSchedulePatterns::applyValues(editor->values(), schedule);
    LGRCustomSchedulePatterns::syncScheduleToDictionary(schedule, editDictionary);
    return true;
}

QButtonGroup* LGRCustomScheduleEditor::makeGrid(
    const QList<std::pair<int, QString>>& cells, int columns, QGridLayout* into, int row)
{
    // One matrix of check cells: Tab walks its cells, the space bar toggles the one with the focus ring.
    auto* matrix = new QKMatrix(columns);
    matrix->setExclusive(false);
    for (const auto& [id, title] : cells)
        matrix->addCell(new QCheckBox(title), id);
    // Rounds up so that a part-filled last row counts: 31 cells in 7 columns give (31 + 6) / 7 =
    // 5, and 10 cells give 2.
    const int rows = (static_cast<int>(cells.size()) + columns - 1) / columns;
    into->addWidget(matrix, row, 0, rows, columns);
    return matrix->cellGroup();
}

void LGRCustomScheduleEditor::setValues(const LGRCustomSchedulePatterns::Values& values)
{
    m_values = values;
    syncInterface();
}

// The mask is a reference to a field of m_values, so a click changes the pattern directly. With
// Monday (2) set, checking Wednesday (8) gives 10; unchecking Monday then leaves 8, and unchecking
// Wednesday is refused.
void LGRCustomScheduleEditor::gridToggled(QButtonGroup* group, int32_t& mask, int id, bool checked, bool bitNumbers)
{
    // setChecked in syncInterface also emits the toggled signal. Without this test, showing a
    // pattern would edit the masks while they are being read.
    if (m_syncing)
        return;
    const int32_t bit = bitNumbers ? int32_t(1u << id) : id;
    if (!checked && mask == bit) {
        // The last set bit stays: an empty pattern would never fall on any day.
        m_syncing = true;
        // Checking the button again calls this function a second time; the flag makes that inner
        // call return at once, and the mask keeps its bit.
        group->button(id)->setChecked(true);
        m_syncing = false;
        return;
    }
    mask = checked ? (mask | bit) : (mask & ~bit);
}

void LGRCustomScheduleEditor::syncInterface()
{
    m_syncing = true;
    auto show = [](QButtonGroup* group, int32_t mask, bool bitNumbers) {
        // Groups that this kind of editor never created are null and are skipped.
        if (!group)
            return;
        for (QAbstractButton* button : group->buttons()) {
            const int id = group->id(button);
            const uint32_t bit = bitNumbers ? (1u << id) : uint32_t(id);
            button->setChecked((uint32_t(mask) & bit) != 0);
        }
    };
    auto enable = [](QButtonGroup* group, bool on) {
        if (group)
            for (QAbstractButton* button : group->buttons())
                button->setEnabled(on);
    };
    show(m_inMonths, m_values.inMonths, false);
    if (m_intervalType) {
        // Qt does not let the checked button of an exclusive group be unchecked directly. Going
        // from 10 to 0, the first call therefore has no effect and checking the second button
        // releases the first.
        if (auto* each = m_intervalType->button(10))
            each->setChecked(m_values.intervalType == 10);
        if (auto* onThe = m_intervalType->button(0))
            onThe->setChecked(m_values.intervalType == 0);
        // Only the grids of the chosen form take input. The others are disabled but keep their
        // masks, so switching back brings the earlier choice up again. Week and quarter editors
        // have no such choice, and their grids stay enabled.
        enable(m_eachDays, m_values.intervalType == 10);
        enable(m_onDaysQualifiers, m_values.intervalType == 0);
        enable(m_onDaysDays, m_values.intervalType == 0);
    }
    show(m_eachDays, m_values.eachDay, true);
    show(m_onDaysQualifiers, m_values.onDaysQualifier, false);
    show(m_onDaysDays, m_values.onDays, false);
    m_syncing = false;
}

int LGRCustomScheduleEditor::runAtPoint(const QPoint& point)
{
    syncInterface();
    QScreen* screen = QGuiApplication::screenAt(point);
    // A second call during a run is refused, because m_loop can follow only one loop.
    if (!screen || m_loop)
        return 0;
    adjustSize();
    const QRect visible = screen->availableGeometry();
    const QSize size = sizeHint().expandedTo(minimumSizeHint());
    int x = point.x();
    int y = point.y();
    // QRect::bottom is the last row inside the rectangle, hence the + 1. On a screen area from 0
    // to 799, an editor 300 high asked for at 600 would reach 900, so it moves up to 500. The
    // right edge works the same way.
    if (y + size.height() > visible.bottom() + 1)
        y = visible.bottom() + 1 - size.height();
    if (x + size.width() > visible.right() + 1)
        x = visible.right() + 1 - size.width();
    resize(size);
    move(x, y);

    QEventLoop loop;
    // Set before the window is shown, so that every way of ending the run finds the loop.
    m_loop = &loop;
    // Filtering the whole application is what lets the editor see clicks meant for other windows;
    // it lasts only for the run.
    qApp->installEventFilter(this);
    const auto deactivation
        = connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
              if (state != Qt::ApplicationActive)
                  stop(0);
          });
    show();
    raise();
    activateWindow();
    m_ok->setFocus();
    const int result = loop.exec();
    // The editor is reused, so a connection left in place would be joined by another on each run.
    disconnect(deactivation);
    qApp->removeEventFilter(this);
    // Cleared before hide, so the stop call in hideEvent finds no loop when the run has already
    // ended.
    m_loop = nullptr;
    // Any edit in progress ends with the window.
    setFocus();
    hide();
    return result == 1 ? 1 : 0;
}

void LGRCustomScheduleEditor::stop(int code)
{
    if (m_loop)
        m_loop->exit(code);
}

bool LGRCustomScheduleEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (m_loop && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Both sides are in screen coordinates, so the test holds whichever object the event was
        // sent to.
        if (!frameGeometry().contains(mouse->globalPosition().toPoint())) {
            // A click outside cancels and goes nowhere else.
            stop(0);
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void LGRCustomScheduleEditor::keyPressEvent(QKeyEvent* event)
{
    // Covers the main Return key and Enter on the keypad. Keys get here when the focused child has
    // not handled them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        stop(1);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        stop(0);
        return;
    }
    QFrame::keyPressEvent(event);
}

void LGRCustomScheduleEditor::hideEvent(QHideEvent* event)
{
    // A pop-up closed by the window system (an outside click it handled itself) ends the run as Cancel.
    stop(0);
    QFrame::hideEvent(event);
}
