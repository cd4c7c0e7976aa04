/*
 * Draws a frameless launch window: a card with a title, four buttons and the list of recent
 * documents. It opens nothing itself; buttons and rows end in signals for the application to
 * answer. reload() rebuilds the rows from LGRRecentDocuments at its changed signal and after a
 * locale change, storing three finished strings per row under Qt::UserRole, which the row's cell
 * shortens and stacks while painting. A row's number is also its index in the recent documents, so
 * rows and records must stay in the same order. The card's picture is cached, one for the active
 * and one for the inactive window.
 */
#include "app/LGRLaunchWindow.h"

#include "app/LGRRecentDocuments.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "interface/views/VELMImageAndTextCell.h"
#include "interface/views/VELMListKeys.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMPlainText.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyleOptionViewItem>
#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Shortens the folder for display, so the result is not a path to open. With the home folder
// /home/ann, /home/ann/Books/A gives ~/Books, and /media/usb/Books/A gives usb/Books.
QString abbreviatedFolder(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    const QString home = QDir::homePath();
    // The added slash keeps /home/anna from being taken for a folder inside /home/ann.
    if (folder == home || folder.startsWith(home + QLatin1Char('/')))
        folder = QStringLiteral("~") + folder.mid(home.size());
    if (folder.startsWith(QStringLiteral("/media/")))
        folder = folder.mid(7);
    return folder;
}

// The fonts of a row's lines: the name in the list's font, bold; the folder and the date two points smaller.
QFont nameFont(const QFont& base)
{
    QFont font = base;
    font.setBold(true);
    return font;
}

// Scales by 11/13, so 13 points become 11, with a floor of 7 points or 9 pixels. A font set in
// pixels reports a point size of -1, hence the second branch.
QFont detailFont(const QFont& base)
{
    QFont font = base;
    if (font.pointSizeF() > 0)
        font.setPointSizeF(std::max(7.0, font.pointSizeF() * 11.0 / 13.0));
    else
        font.setPixelSize(std::max(9, font.pixelSize() * 11 / 13));
    return font;
}

// Lines stand a point further apart than the font sets them.
constexpr int lineGap = 1;

} // namespace

// Lays out the three lines for paint() in two passes: the first shortens the texts and adds up the
// height, the second sets the tops, which depend on that total. With line heights of 16, 13 and 13
// the block is 16 + 14 + 14 = 44 high; in a room 56 high it starts 6 down, and the next lines
// stand at 23 and 37.
QList<LGRRecentDocumentCell::Line> LGRRecentDocumentCell::lines(
    const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QStringList texts = index.data(Qt::UserRole).toStringList();
    const QRect room = textRect(option.rect, !pictureOf(index).isNull()).adjusted(2, 0, -2, 0);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // Over a dark selection the lines take the selection's text colour; the details stay a step lighter.
    const QColor highlight = option.palette.color(QPalette::Highlight);
    const bool darkSelection = selected && highlight.lightness() < 128;
    const QColor ink = darkSelection ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
    QColor grey = darkSelection ? ink : QColor(85, 85, 85);
    if (darkSelection)
        grey.setAlphaF(0.8);

    QList<Line> shown;
    const QFont name = nameFont(option.font);
    const QFont detail = detailFont(option.font);
    // The folder loses its beginning rather than its end, so the innermost folder stays readable;
    // name and date are cut at the right.
    const Qt::TextElideMode elide[] = { Qt::ElideRight, Qt::ElideLeft, Qt::ElideRight };
    int height = 0;
    for (int i = 0; i < 3; ++i) {
        Line line;
        line.font = i == 0 ? name : detail;
        line.color = i == 0 ? ink : grey;
        const QFontMetrics metrics(line.font);
        // value(i) gives an empty string when the index holds fewer than three texts, so such a
        // row still paints.
        line.text = metrics.elidedText(texts.value(i), elide[i], room.width());
        line.rect = QRect(room.left(), 0, room.width(), metrics.height());
        height += metrics.height() + (i > 0 ? lineGap : 0);
        shown.append(line);
    }
    // The three lines as one block in the middle of the row.
    int top = room.top() + (room.height() - height) / 2;
    for (Line& line : shown) {
        line.rect.moveTop(top);
        top += line.rect.height() + lineGap;
    }
    return shown;
}

// Uses the same fonts and gap as lines(), and the two must change together or the text outgrows
// its row. Line heights of 16, 13 and 13 need 44, less than a picture 48 high, so the row becomes
// 48 + 8 = 56.
int LGRRecentDocumentCell::rowHeight(const QFont& font) const
{
    const int lines = QFontMetrics(nameFont(font)).height() + 2 * (QFontMetrics(detailFont(font)).height() + lineGap);
    return std::max(lines, static_cast<int>(std::ceil(imageSize().height()))) + 8;
}

void LGRRecentDocumentCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The selection under the whole row, the picture in its box, then the lines.
    QStyleOptionViewItem row = option;
    initStyleOption(&row, index);
    // With text and decoration removed, the style draws just the row's background and selection.
    // Otherwise its own text and icon would appear under the ones drawn below.
    row.text.clear();
    row.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* view = option.widget;
    QStyle* style = view ? view->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &row, painter, view);
    drawImage(painter, option.rect, pictureOf(index));
    // The view paints its other rows with the same painter, so the font and pen set here must not
    // leak out.
    painter->save();
    for (const Line& line : lines(option, index)) {
        painter->setFont(line.font);
        painter->setPen(line.color);
        painter->drawText(line.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line.text);
    }
    painter->restore();
}

LGRLaunchWindow::LGRLaunchWindow(LGRRecentDocuments& recentDocuments, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_recentDocuments(recentDocuments)
{
    setObjectName(QStringLiteral("launchWindow"));
    setWindowTitle(LWBundle::bundleName());
    // Lets the desktop show through around the card, where the shadow fades out and the corners
    // are rounded.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(cardWidth + 2 * shadowMargin, cardHeight + 2 * shadowMargin);

    const int left = shadowMargin;
    const int top = shadowMargin;
    // The same edge from which drawnBackdrop() paints the grey panel; the list and its label are
    // placed from it.
    const int panelLeft = left + cardWidth - panelWidth;

    auto* title = new QLabel(LWBundle::bundleName(), this);
    QFont titleFont = title->font();
    titleFont.setPointSize(30);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: white;"));
    title->setGeometry(left + 52, top + 80, cardWidth - panelWidth - 80, 60);

    m_version = new QLabel(
        QStringLiteral("Version %1 (%2)").arg(LWBundle::shortVersionString(), LWBundle::buildVersion()), this);
    m_version->setObjectName(QStringLiteral("launchWindow_Version_Field"));
    m_version->setStyleSheet(QStringLiteral("color: rgba(255,255,255,200);"));
    m_version->setGeometry(left + 54, top + 140, 300, 20);

    const auto makeButton = [this](const QString& text, const char* name, int x, int y) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QLatin1String(name));
        button->setGeometry(x, y, 180, 30);
        button->setAutoDefault(false);
        return button;
    };
    m_newButton = makeButton(tr("New Accounts Document"), "launchWindow_NewAccountsFile_Button", left + 52, top + 250);
    m_openButton = makeButton(tr("Open..."), "launchWindow_OpenAccountsFile_Button", left + 52, top + 290);
    m_helpButton = makeButton(tr("Get Help"), "launchWindow_GetHelp_Button", left + 52, top + 330);
    m_quitButton = makeButton(tr("Quit"), "launchWindow_Quit_Button", left + 52, top + 370);
    // Each step runs once the press has been handled, from the event loop.
    connect(m_newButton, &QPushButton::clicked, this, &LGRLaunchWindow::newRequested, Qt::QueuedConnection);
    connect(m_openButton, &QPushButton::clicked, this, &LGRLaunchWindow::openRequested, Qt::QueuedConnection);
    connect(m_helpButton, &QPushButton::clicked, this, &LGRLaunchWindow::helpRequested, Qt::QueuedConnection);
    connect(m_quitButton, &QPushButton::clicked, this, &LGRLaunchWindow::quitRequested, Qt::QueuedConnection);

    auto* recentLabel = new QLabel(tr("Open Recent"), this);
    recentLabel->setObjectName(QStringLiteral("launchWindow_OpenLabel_Field"));
    QFont bold = recentLabel->font();
    bold.setBold(true);
    recentLabel->setFont(bold);
    recentLabel->setGeometry(panelLeft + 14, top + 12, panelWidth - 28, 22);

    m_table = new QListWidget(this);
    m_table->setObjectName(QStringLiteral("launchWindow_RecentDocuments_Table"));
    m_table->setGeometry(panelLeft + 8, top + 40, panelWidth - 16, cardHeight - 52);
    m_table->setIconSize(QSize(documentPictureSide, documentPictureSide));
    // Each document's picture in a 48 x 48 box at the row's left, its three lines beside it.
    auto* cell = new LGRRecentDocumentCell(m_table);
    cell->setImageSize(QSizeF(documentPictureSide, documentPictureSide));
    m_table->setItemDelegate(cell);
    m_table->setUniformItemSizes(true);
    m_table->setTextElideMode(Qt::ElideMiddle);
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
    connect(m_table, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { openSelectedRow(); });
    // Return opens the selected document (Ctrl+Return shows it in its folder); with no row selected it is left to
    // the window's default button.
    auto* listKeys = new VELMListKeys(this);
    const auto open = [this] {
        if (m_table->currentRow() < 0 || m_table->selectedItems().isEmpty())
            return false;
        openSelectedRow();
        return true;
    };
    // Both keys run the same function, because openSelectedRow() looks at the Ctrl key itself. The
    // function answers false when it opened nothing, which passes the key on.
    listKeys->answer({ { m_table, VELMListKeys::Key::Return, open, {}, QStringLiteral("the recent documents") },
        { m_table, VELMListKeys::Key::Return, open, Qt::ControlModifier, QStringLiteral("the recent documents") } });

    m_emptyLabel = new QLabel(tr("No Recent Documents"), m_table);
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setStyleSheet(QStringLiteral("color: gray;"));
    m_emptyLabel->setGeometry(m_table->rect());

    connect(&m_recentDocuments, &LGRRecentDocuments::changed, this, &LGRLaunchWindow::reload);
    // reload() uses the table, its cell and the empty label, so the first call has to come after
    // all three exist.
    reload();
}

// Takes over the bar as a child of this window and deletes the one before it. Null just removes
// the old bar.
void LGRLaunchWindow::setMenuBar(QMenuBar* bar)
{
    delete m_menuBar;
    m_menuBar = bar;
    if (!bar)
        return;
    bar->setParent(this);
    bar->setObjectName(QStringLiteral("launchWindow_MenuBar"));
    // Light titles on the card's dark side, left of the recent documents.
    bar->setStyleSheet(QStringLiteral("QMenuBar { background: transparent; color: white; }"
                                      "QMenuBar::item { background: transparent; padding: 4px 8px; }"
                                      "QMenuBar::item:selected { background: rgba(255,255,255,60); border-radius: 4px; }"));
    // The height is asked for after the style sheet is set, since the item padding counts towards
    // it. Setting a parent hides a widget, so show() has to follow.
    bar->setGeometry(shadowMargin + 12, shadowMargin + 8, cardWidth - panelWidth - 24, bar->sizeHint().height());
    bar->show();
}

void LGRLaunchWindow::changeEvent(QEvent* event)
{
    // The rows hold dates already written out as text, so they must be made again to follow the
    // new locale.
    if (event->type() == QEvent::LocaleChange)
        reload();
    QWidget::changeEvent(event);
}

// Builds the name, folder and date lines of one row. lastOpened counts seconds from LWClock's
// reference date, fractions included: 1.5 adds 1500 milliseconds. Without a value the date reads
// "--".
QStringList LGRLaunchWindow::rowLines(const QString& path, const std::optional<double>& lastOpened)
{
    QString name = QFileInfo(path).fileName();
    // A path that ends in a slash has no file name, so /a/b/ is shown whole.
    if (name.isEmpty())
        name = path;
    QString when = QStringLiteral("--");
    if (lastOpened) {
        // Converted to local time before the date is taken, or an opening near midnight could show
        // the neighbouring day.
        const QDateTime moment = LWClock::referenceDate().addMSecs(static_cast<qint64>(*lastOpened * 1000.0)).toLocalTime();
        when = QLocale().toString(moment.date(), QLocale::ShortFormat);
    }
    return { name, abbreviatedFolder(path), tr("Last Opened:  %1").arg(when) };
}

void LGRLaunchWindow::reload()
{
    // Read before clear(), which drops the current row. The selection is kept by number, not by
    // document: after a reorder the same row may name another document, and row 4 falls back to
    // row 0 when three rows remain.
    const int selected = m_table->currentRow();
    m_table->clear();
    // Every row shows the picture the desktop gives an accounts document.
    const QImage picture = VELMNSImageAdditions::imageNamed(QStringLiteral("documentIcon"));
    // The cast relies on the delegate the constructor installed; another kind of delegate there
    // would break it.
    const auto* cell = static_cast<LGRRecentDocumentCell*>(m_table->itemDelegate());
    const int height = cell->rowHeight(m_table->font());
    for (const LGRRecentDocuments::Record& record : m_recentDocuments.records()) {
        const QStringList lines = rowLines(record.path, record.lastOpened);
        // Giving the table as parent appends the item, which keeps the rows in the order of the
        // records.
        auto* item = new QListWidgetItem(lines.join(QLatin1Char('\n')), m_table);
        item->setData(Qt::DecorationRole, picture);
        item->setData(Qt::UserRole, lines);
        // Qt shows a tooltip as rich text when it looks like markup, and file names may contain
        // such characters.
        item->setToolTip(VELMPlainText::markup(lines.join(QLatin1Char('\n'))));
        // The table is set to uniform item sizes, so the rows must share one height.
        item->setSizeHint(QSize(m_table->width() - 8, height));
    }
    m_emptyLabel->setVisible(m_table->count() == 0);
    if (m_table->count() > 0) {
        m_table->setCurrentRow(selected >= 0 && selected < m_table->count() ? selected : 0);
        m_table->setFocus();
    }
}

void LGRLaunchWindow::openSelectedRow()
{
    const int row = m_table->currentRow();
    // Checked against the recent documents as well as the table, since the row number goes out as
    // an index into them. An empty list has the current row -1 and ends here too.
    if (row < 0 || row >= m_recentDocuments.count())
        return;
    // The modifier is read when the row opens, so Ctrl works alike for the keyboard and for an
    // activation by mouse.
    const bool reveal = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    Q_EMIT recentDocumentRequested(row, reveal);
}

void LGRLaunchWindow::mousePressEvent(QMouseEvent* event)
{
    // Keeps the distance from the window's corner to the pointer. A press at (500, 300) on a
    // window at (400, 250) stores (100, 50); moving the pointer to (510, 300) then puts the window
    // at (410, 250).
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void LGRLaunchWindow::mouseMoveEvent(QMouseEvent* event)
{
    // No title bar: the card itself moves the window.
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void LGRLaunchWindow::paintEvent(QPaintEvent*)
{
    // The card and its shadow are the same at every paint of a state: drawn once into a bitmap, copied after.
    const bool active = isActiveWindow();
    const qreal ratio = devicePixelRatioF();
    QImage& backdrop = m_backdrops[active ? 1 : 0];
    // Drawn again when the size or the pixel ratio differs, as after a move to a screen with
    // another scale.
    if (backdrop.isNull() || backdrop.devicePixelRatio() != ratio || backdrop.deviceIndependentSize() != QSizeF(size()))
        backdrop = drawnBackdrop(active, ratio);
    QPainter painter(this);
    // Source replaces the pixels together with their alpha. Blending would lay the
    // half-transparent shadow over whatever the window already held.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QPointF(), backdrop);
}

QImage LGRLaunchWindow::drawnBackdrop(bool active, qreal ratio) const
{
    // The bitmap is sized in device pixels, while setDevicePixelRatio() lets the drawing below
    // keep the widget's own coordinates.
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(shadowMargin, shadowMargin, cardWidth, cardHeight);

    // The shadow: layered outlines that fade outwards, deeper while the window is active.
    const int depth = active ? shadowMargin - 4 : (shadowMargin - 4) / 2;
    for (int i = depth; i > 0; --i) {
        // The layers overlap, so the shadow darkens towards the card. With a depth of 20, an
        // active window's outermost layer has alpha 0 and the innermost 0.22 * 0.95 / 3, about
        // 0.07.
        const qreal alpha = (active ? 0.22 : 0.14) * (1.0 - qreal(i) / depth) / 3.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0, 0, 0, alpha));
        painter.drawRoundedRect(card.adjusted(-i, -i + 4, i, i + 4), 10 + i, 10 + i);
    }

    QPainterPath outline;
    outline.addRoundedRect(card, 10, 10);
    painter.save();
    // Keeps the gradient, the panel and the mark inside the rounded corners. The clip ends with
    // restore(), so the outline drawn last keeps its full width.
    painter.setClipPath(outline);
    QLinearGradient background(card.topLeft(), card.bottomLeft());
    background.setColorAt(0.0, QColor(52, 92, 140));
    background.setColorAt(1.0, QColor(26, 52, 86));
    painter.fillRect(card, background);
    painter.fillRect(QRectF(card.right() - panelWidth, card.top(), panelWidth, card.height()), QColor::fromRgbF(0.85, 0.85, 0.85));
    if (!active)
        painter.fillRect(card, QColor::fromRgbF(1, 1, 1, 0.2));
    // The application's mark, faint, in the lower left.
    painter.setOpacity(0.15);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    // The circle reaches 55 past the card's left edge and 60 below its bottom; the clip cuts off
    // both parts.
    painter.drawEllipse(QRectF(card.left() - 155 + 100, card.bottom() - 300, 360, 360));
    painter.setOpacity(1.0);
    painter.restore();
    painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.3), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(outline);
    return image;
}
