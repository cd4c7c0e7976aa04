/*
 * Shows the computers found on the network and ends with the one the user chose, a connection from
 * another computer, or nothing. browse() clears m_result, starts the search, runs the dialog and
 * then returns m_result. Meanwhile each change in m_devices rebuilds the rows through
 * reloadList(), and the button, a double click and Return all lead to choose(), which asks for the
 * passcode in a sheet. The list can change or a connection arrive while that sheet is up, so
 * m_sheet and m_sheetFor let those paths end the question. The devices object has to outlive the
 * window, which keeps a plain pointer to it.
 */
#include "sync/windows/LGRSyncServerBrowser.h"

#include "interface/views/QKAlert.h"
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMNumberFieldLimit.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMSheetService.h"
#include "sync/LGRSyncServer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// What reloadList() stores in a row. NameRole is also the key by which a row finds its device
// again.
enum Role { NameRole = Qt::UserRole + 1, StatusRole, CanSyncRole, IconRole };

// The can-sync and cannot-sync marks, drawn once.
const QPixmap& statusImage(bool canSync)
{
    // The marks are made on the first call and not at program start, because a QPixmap needs the
    // application object to exist.
    static const auto draw = [](const QColor& color) {
        QPixmap pixmap(16, 18);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(color.darker(140));
        painter.setBrush(color);
        painter.drawEllipse(QRectF(2, 3, 12, 12));
        return pixmap;
    };
    static const QPixmap go = draw(QColor(60, 180, 75)), stop = draw(QColor(215, 60, 50));
    return canSync ? go : stop;
}

// A row: status mark, the computer's picture, its name in bold over the status text in small grey.
class DeviceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return { 360, 44 }; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // With text and icon removed, the style draws just the background and the selection, and
        // the contents are painted over them below.
        QStyleOptionViewItem background = option;
        background.text.clear();
        background.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter);
        const bool selected = option.state & QStyle::State_Selected;
        const QRect r = option.rect;
        painter->drawPixmap(r.left() + 6, r.top() + (r.height() - 18) / 2, statusImage(index.data(CanSyncRole).toBool()));
        // Missing or unreadable picture data leaves a gap, and the text still starts at 68, so the
        // names stay aligned from row to row.
        QPixmap icon;
        icon.loadFromData(index.data(IconRole).toByteArray(), "PNG");
        if (!icon.isNull())
            painter->drawPixmap(QRect(r.left() + 28, r.top() + (r.height() - 32) / 2, 32, 32), icon);
        QFont bold = option.font;
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.15);
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.9);
        // In a row of 360 by 44 this is 286 by 36. The name sits at the bottom of the upper 18
        // pixels and the status starts 20 pixels down, which leaves 2 pixels between them. Text
        // that is too wide ends in an ellipsis.
        const QRect text(r.left() + 68, r.top() + 4, r.width() - 74, r.height() - 8);
        painter->setPen(selected ? option.palette.highlightedText().color() : QColor(Qt::black));
        painter->setFont(bold);
        painter->drawText(text.adjusted(0, 0, 0, -text.height() / 2),
            Qt::AlignLeft | Qt::AlignBottom,
            QFontMetrics(bold).elidedText(index.data(NameRole).toString(), Qt::ElideRight, text.width()));
        painter->setPen(selected ? option.palette.highlightedText().color() : QColor(80, 80, 80));
        painter->setFont(small);
        painter->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
            QFontMetrics(small).elidedText(index.data(StatusRole).toString(), Qt::ElideRight, text.width()));
    }
};

void noLongerAvailable(const QString& name, QWidget* parent)
{
    auto alert = QKAlert::alertWithTitle(QString(),
        LGRSyncServerBrowser::tr("%1 is no longer available to sync.").arg(name),
        LGRSyncServerBrowser::tr("Make sure %1 is still on your network and ready to sync.").arg(name), QImage(),
        LGRSyncServerBrowser::tr("OK"));
    // A sheet needs a window on screen to belong to, so without a visible parent the alert runs on
    // its own.
    if (parent && parent->isVisible())
        alert->runAsSheetForWindow(parent);
    else
        alert->runModal();
}

} // namespace

LGRSyncPasscodeSheet::LGRSyncPasscodeSheet(const QString& computerName, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Passcode"));
    auto* layout = new QVBoxLayout(this);
    auto* title = VELMPlainText::label(new QLabel(tr("Sync with %1").arg(computerName)));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* message
        = VELMPlainText::label(new QLabel(tr("Find the 5-digit passcode at the bottom left of the Sync window "
                                             "on %1.  Enter the passcode below to begin syncing.")
                                              .arg(computerName)));
    message->setWordWrap(true);
    m_field = new QLineEdit;
    // The pattern also accepts fewer than five digits, because the user has to pass through them
    // while typing. Whether the passcode is complete is decided by the length check on the Sync
    // button.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_field));
    m_field->setPlaceholderText(QStringLiteral("00000"));
    m_field->setMaxLength(5);
    VELMNumberFieldLimit::watch(m_field);
    QFont digits = m_field->font();
    digits.setPointSizeF(digits.pointSizeF() * 1.6);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    m_field->setFont(digits);
    m_field->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton(tr("Cancel"));
    m_sync = new QPushButton(tr("Sync"));
    m_sync->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_sync);
    layout->addWidget(title);
    layout->addWidget(message);
    layout->addWidget(m_field);
    layout->addLayout(buttons);
    setFixedWidth(380);
    // Turned off by hand, because an empty field has not sent textChanged yet. As Sync is the
    // default button, Return does nothing either until there are five digits.
    m_sync->setEnabled(false);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString& text) { m_sync->setEnabled(text.size() == 5); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_sync, &QPushButton::clicked, this, &QDialog::accept);
}

QString LGRSyncPasscodeSheet::passcode() const { return m_field->text(); }

LGRSyncServerBrowser::LGRSyncServerBrowser(LGRSyncDevices* devices, QWidget* parent)
    : QDialog(parent)
    , m_devices(devices)
{
    setWindowTitle(tr("Sync"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(tr("Choose a device to sync with:"));
    m_list = new QListWidget;
    m_list->setItemDelegate(new DeviceDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_waiting = new QLabel(tr("Waiting for devices"));
    m_waiting->setObjectName(QStringLiteral("syncBrowser_Waiting_Field"));
    m_waiting->setAlignment(Qt::AlignCenter);
    m_waiting->setWordWrap(true);
    m_waiting->setMargin(16);
    QFont waitingFont = m_waiting->font();
    waitingFont.setBold(true);
    waitingFont.setPointSizeF(waitingFont.pointSizeF() * 1.4);
    m_waiting->setFont(waitingFont);
    m_waiting->setStyleSheet(QStringLiteral("color: #666666; background: white; border: 1px solid #c8c8c8;"));
    m_stack = new QStackedWidget;
    // The order matters: reloadList() picks the waiting text as index 0 and the list as index 1.
    m_stack->addWidget(m_waiting);
    m_stack->addWidget(m_list);
    auto* bottom = new QHBoxLayout;
    auto* passcodeLabel = new QLabel(tr("Passcode:"));
    m_passcode = new QLabel;
    QFont digits = m_passcode->font();
    digits.setBold(true);
    digits.setPointSizeF(digits.pointSizeF() * 1.3);
    digits.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    m_passcode->setFont(digits);
    // The passcode can be read from the label but not selected or copied.
    m_passcode->setTextInteractionFlags(Qt::NoTextInteraction);
    auto* cancel = new QPushButton(tr("Cancel"));
    m_sync = new QPushButton(tr("Sync"));
    m_sync->setDefault(true);
    bottom->addWidget(passcodeLabel);
    bottom->addWidget(m_passcode);
    bottom->addStretch();
    bottom->addWidget(cancel);
    bottom->addWidget(m_sync);
    m_notice = new QLabel;
    m_notice->setObjectName(QStringLiteral("syncBrowser_Notice_Field"));
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: #8a1c1c;"));
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setSingleShot(true);
    connect(m_noticeTimer, &QTimer::timeout, m_notice, &QLabel::hide);
    layout->addWidget(heading);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_notice);
    layout->addLayout(bottom);
    resize(440, 320);

    // Connected for the life of the window, so a change in the devices rebuilds the rows while the
    // passcode sheet is open too.
    connect(m_devices, &LGRSyncDevices::devicesChanged, this, &LGRSyncServerBrowser::reloadList);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &LGRSyncServerBrowser::syncInterface);
    // The button is disabled for a device that can't sync, but its row can still be
    // double-clicked, so choose() makes the check itself.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { choose(); });
    connect(m_sync, &QPushButton::clicked, this, [this] { choose(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the list syncs with the selected device when it can, as the Sync button does.
    auto* listKeys = new VELMListKeys(this);
    listKeys->answer({ m_list, VELMListKeys::Key::Return,
        [this] {
            // The same test as in choose(), made first so that the return value tells whether the
            // key led to a sync attempt.
            const LGRSyncDevices::Device* device = selectedDevice();
            if (!device || !device->canSync)
                return false;
            choose();
            return true;
        },
        {}, QStringLiteral("the devices") });
    reloadList();
}

void LGRSyncServerBrowser::setPasscode(const QString& passcode)
{
    // Shown here only, for the person at the other computer to read.
    m_passcode->setText(passcode);
}

void LGRSyncServerBrowser::reloadList()
{
    // Remembered by name, because clear() deletes the items. The row with this name is made
    // current again below, and if it has gone, nothing is selected.
    const QString selected = m_list->currentItem() ? m_list->currentItem()->data(NameRole).toString() : QString();
    QList<LGRSyncDevices::Device> devices = m_devices->devices();
    // Sorted by host name only while a row is selected, so that rows do not jump under a pointer that is choosing.
    if (!selected.isEmpty())
        std::sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
            return QString::localeAwareCompare(a.service.hostName, b.service.hostName) < 0;
        });
    // Clearing and refilling would otherwise report selection changes from a half-built list. The
    // single syncInterface() call at the end stands in for them.
    const QSignalBlocker blocker(m_list);
    m_list->clear();
    for (const LGRSyncDevices::Device& device : devices) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(NameRole, device.service.name);
        item->setData(StatusRole, device.statusText);
        item->setData(CanSyncRole, device.canSync);
        item->setData(IconRole, device.iconPNG);
        item->setToolTip(VELMPlainText::markup(device.statusText));
        if (device.service.name == selected)
            m_list->setCurrentItem(item);
    }
    m_stack->setCurrentIndex(devices.isEmpty() ? 0 : 1);
    // The computer whose passcode is being asked for went away: the question ends unanswered.
    if (m_sheet && !m_devices->deviceNamed(m_sheetFor)) {
        // This makes the sheet return to choose() without a passcode, and choose() then stops
        // without an alert of its own, so the user is told once.
        m_sheet->reject();
        noLongerAvailable(m_sheetFor, this);
    }
    // Needed even when the same row is selected again, because its device may have become able or
    // unable to sync.
    syncInterface();
}

// Looks the device up afresh by the row's name, so the answer follows m_devices and not what the
// row stored. A row can stay current after it was deselected, so both are tested. Null means no
// selection or a device that is no longer known.
const LGRSyncDevices::Device* LGRSyncServerBrowser::selectedDevice() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->isSelected() ? m_devices->deviceNamed(item->data(NameRole).toString()) : nullptr;
}

void LGRSyncServerBrowser::syncInterface()
{
    const LGRSyncDevices::Device* device = selectedDevice();
    m_sync->setEnabled(device && device->canSync);
}

void LGRSyncServerBrowser::choose()
{
    const LGRSyncDevices::Device* device = selectedDevice();
    if (!device || !device->canSync)
        return;
    // Copied before the passcode is asked for, because the device list can change during that
    // wait. The device pointer is not used after this.
    const LGRSyncDiscovery::Service service = device->service;
    std::optional<QString> passcode;
    // With an answer function set, no sheet is made, and an empty answer counts as a cancel.
    if (m_passcodeAnswer) {
        passcode = m_passcodeAnswer(service.name);
    } else {
        m_sheet = new LGRSyncPasscodeSheet(service.name, this);
        m_sheetFor = service.name;
        // Blocks until the sheet ends, while events go on arriving. reloadList() or
        // connectionReceived() may reject it in that time, which leaves the passcode unset just as
        // Cancel does. m_sheet is a QPointer and is tested again before it is read.
        if (VELMSheetService::runSheet(m_sheet, this) == QDialog::Accepted && m_sheet)
            passcode = m_sheet->passcode();
        if (m_sheet)
            m_sheet->deleteLater();
    }
    if (!passcode)
        return; // stays up; this computer is still findable
    // Asked again after the wait, since the computer may have left in the meantime. The window
    // then stays up for another choice.
    if (!m_devices->deviceNamed(service.name)) {
        noLongerAvailable(service.name, this);
        return;
    }
    // Stored before accept(), because browse() returns m_result and ignores what exec() returns.
    m_result = LGRSyncBrowseResult { LGRSyncBrowseResult::ConnectToDevice, service.address, service.port,
        service.name, *passcode };
    accept();
}

void LGRSyncServerBrowser::connectionReceived()
{
    // An open passcode question ends first. choose() then gets no passcode and returns, so it does
    // not replace the result set here with a connection going the other way.
    if (m_sheet)
        m_sheet->reject();
    m_result = LGRSyncBrowseResult { LGRSyncBrowseResult::DeviceConnected, QString(), 0, QString(), QString() };
    if (isVisible())
        accept();
}

void LGRSyncServerBrowser::turningAwayConnections(int64_t milliseconds)
{
    m_notice->setText(tr("Too many attempts to connect to this computer failed within a minute, so it turns every "
                         "device away until %1. Then the other device can connect with the passcode below.")
                          .arg(LGRSyncServer::timeWhenHeardAgain(milliseconds)));
    m_notice->show();
    // Starting a timer that is already running restarts it, so after a second call the notice
    // stays for the newer time. The passcode label is left as it is.
    m_noticeTimer->start(int(milliseconds));
}

std::optional<LGRSyncBrowseResult> LGRSyncServerBrowser::browse()
{
    // Cleared so that a cancelled run returns nothing, and not the choice of an earlier run.
    m_result.reset();
    // Without the network's discovery service no device can be found: the window says what is missing and how to
    // start it. Another computer can still connect to this one and be answered with the passcode.
    const bool browsing = m_devices->start();
    QFont waitingFont = m_waiting->font();
    waitingFont.setBold(browsing);
    m_waiting->setFont(waitingFont);
    m_waiting->setStyleSheet(browsing
            ? QStringLiteral("color: #666666; background: white; border: 1px solid #c8c8c8;")
            : QStringLiteral("color: #8a1c1c; background: white; border: 1px solid #c8c8c8;"));
    // Text and style are set on every run and in both cases, so a window run again after the
    // service was started loses the warning.
    m_waiting->setText(browsing
            ? tr("Waiting for devices")
            : tr("Other devices can't be found because the network discovery service (avahi-daemon) isn't "
                 "running.\n\nStart it with \"sudo systemctl enable --now avahi-daemon\", then choose Sync again."));
    // Brings the rows, the page shown and the Sync button up to date before the window appears.
    reloadList();
    exec();
    // Reached however the dialog ended, so each start() above is paired with a stop().
    m_devices->stop();
    return m_result;
}
