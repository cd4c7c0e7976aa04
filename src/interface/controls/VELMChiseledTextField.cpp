/*
 * Draws text twice, first as an offset copy in a shadow colour and then in its own colour, for a
 * label, a text view and a button. Each widget copies its colours from classColors, flips isActive
 * when the focus window or the application state changes, and passes its text as a QTextDocument
 * to the shared drawText. The label can also put a line edit in place of its painted text. Derived
 * classes run initColors again in their own constructors, because a virtual call made while the
 * base is being built does not reach their override.
 */
#include "interface/controls/VELMChiseledTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <functional>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QWindow>

namespace {

QColor grey(double level, double alpha)
{
    return QColor::fromRgbF(float(level), float(level), float(level), float(alpha));
}

// A colour set of greys, each as (level, alpha).
VELMChiseledColors greys(std::pair<double, double> active, std::pair<double, double> shadowActive,
    std::pair<double, double> inactive, std::pair<double, double> shadowInactive, std::pair<double, double> disabled)
{
    VELMChiseledColors c;
    c.activeColor = grey(active.first, active.second);
    c.shadowActiveColor = grey(shadowActive.first, shadowActive.second);
    c.inactiveColor = grey(inactive.first, inactive.second);
    c.shadowInactiveColor = grey(shadowInactive.first, shadowInactive.second);
    c.disabledColor = grey(disabled.first, disabled.second);
    return c;
}

// One set for the whole process, built on first use and returned by reference so that setDefaults
// can replace it. Controls hold copies, so a new default does not reach an existing one before its
// next initColors.
VELMChiseledColors& classColorStore()
{
    static VELMChiseledColors colors = [] {
        VELMChiseledColors c;
        c.activeColor = QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f);
        c.shadowActiveColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.8f);
        c.inactiveColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 0.9f);
        c.shadowInactiveColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 0.7f);
        c.disabledColor = QColor::fromRgbF(0.3f, 0.3f, 0.3f, 1.0f);
        return c;
    }();
    return colors;
}

// Whether the control shows as active: its window is the active one (and, for windows with a kit sheet, the sheet
// is not up).
bool windowIsActive(const QWidget* widget)
{
    const QWidget* window = widget->window();
    return window && window->isActiveWindow();
}

// Follows the activation of the control's window; a control starts active and keeps its state until the next
// change.
void followActivation(QWidget* control, std::function<void(bool)> changed)
{
    // The control is the context object of both connections, so they end when it is destroyed and
    // the captured pointer is not used afterwards. The first signal covers a switch between
    // windows, the second the program moving to or from the front.
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, control,
        [control, changed] { changed(windowIsActive(control)); });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, control,
        [control, changed](Qt::ApplicationState) { changed(windowIsActive(control)); });
}

std::unique_ptr<QTextDocument> documentFor(const QString& text, Qt::TextFormat format, const QFont& font)
{
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(font);
    // The standard margin would shift the text and add to the document's size, which the painting
    // code uses to align it.
    document->setDocumentMargin(0);
    // Automatic format is decided by Qt's guess from the text. Formats other than rich and
    // automatic, Markdown included, are taken as plain text.
    if (format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text)))
        document->setHtml(text);
    else
        document->setPlainText(text);
    return document;
}

} // namespace

// Copies the colours one by one instead of assigning the whole set, so isActive and shadowOffset
// keep the receiver's values: initColors on an inactive control leaves it inactive.
void VELMChiseledColors::takeColors(const VELMChiseledColors& from)
{
    activeColor = from.activeColor;
    inactiveColor = from.inactiveColor;
    shadowActiveColor = from.shadowActiveColor;
    shadowInactiveColor = from.shadowInactiveColor;
    disabledColor = from.disabledColor;
}

QColor VELMChiseledColors::currentTextColor(bool enabled) const
{
    if (!enabled)
        return disabledColor;
    return isActive ? activeColor : inactiveColor;
}

// The invalid colour for a disabled control is a signal to drawText, which then leaves out the
// shadow.
QColor VELMChiseledColors::currentShadowColor(bool enabled) const
{
    if (!enabled)
        return QColor();
    return isActive ? shadowActiveColor : shadowInactiveColor;
}

// Takes the document as laid out: the caller sets its text width beforehand. The rectangle gives
// only the origin and the clip size, and the painter's state is restored at the end.
void VELMChiseledColors::drawText(QPainter* painter, const QRectF& rect, QTextDocument& document, bool enabled) const
{
    painter->save();
    painter->translate(rect.topLeft());
    // The clip grows by the offset to make room for the shadow: a 100 by 20 area with an offset of
    // (0, 1) is clipped to 100 by 21.
    const QRectF clip(QPointF(0, 0), rect.size() + QSizeF(std::abs(shadowOffset.x()), std::abs(shadowOffset.y())));
    const QColor shadow = currentShadowColor(enabled);
    if (shadow.isValid()) {
        // The shadow is the whole text, links included, in one colour.
        std::unique_ptr<QTextDocument> copy(document.clone());
        // The colour goes into a clone because the text view passes its live document, whose
        // content must not change during painting. Each run needs an explicit foreground, as the
        // palette colour does not override one that a run already has.
        QTextCursor cursor(copy.get());
        cursor.select(QTextCursor::Document);
        QTextCharFormat format;
        format.setForeground(shadow);
        cursor.mergeCharFormat(format);
        painter->save();
        painter->translate(shadowOffset);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        context.palette.setColor(QPalette::Text, shadow);
        copy->documentLayout()->draw(painter, context);
        painter->restore();
    }
    // Runs without a colour of their own take the state colour; links keep theirs.
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = clip;
    context.palette.setColor(QPalette::Text, currentTextColor(enabled));
    document.documentLayout()->draw(painter, context);
    painter->restore();
}

VELMChiseledColors VELMChiseledClassColors::defaults()
{
    return classColorStore();
}

void VELMChiseledClassColors::setDefaults(const VELMChiseledColors& colors)
{
    classColorStore() = colors;
}

VELMChiseledTextField::VELMChiseledTextField(QWidget* parent) : QLabel(parent)
{
    // A subclass with its own colour set runs initColors again once it is built.
    initColors();
    followActivation(this, [this](bool active) { active ? activate() : deactivate(); });
}

VELMChiseledTextField::VELMChiseledTextField(const QString& text, QWidget* parent) : VELMChiseledTextField(parent)
{
    setText(text);
}

void VELMChiseledTextField::initColors()
{
    chisel.takeColors(classColors());
    update();
}

void VELMChiseledTextField::activate()
{
    chisel.isActive = true;
    update();
}

void VELMChiseledTextField::deactivate()
{
    chisel.isActive = false;
    update();
}

QSize VELMChiseledTextField::sizeHint() const
{
    return QLabel::sizeHint() + QSize(0, 1);
}

void VELMChiseledTextField::beginEditing()
{
    // A non-null editor is the mark of a running edit, tested by paintEvent and endEditing too, so
    // a second one is not started over it.
    if (!editableField || editor || !isEnabled())
        return;
    // A label takes no keyboard focus by default; with this policy the field can get it again
    // after the edit, and Return then reopens the editor.
    setFocusPolicy(Qt::StrongFocus);
    editor = new QLineEdit(text(), this);
    editor->setFrame(false);
    editor->setGeometry(contentsRect());
    editor->selectAll();
    editor->show();
    editor->setFocus();
    // Return ends the edit here, so the key does not travel on to the field and start another edit.
    editor->installEventFilter(this);
    // This covers the loss of focus, which keeps the typed text; the event filter catches Return,
    // Enter and Escape before the line edit sees them.
    connect(editor, &QLineEdit::editingFinished, this, [this] { endEditing(true); });
    update();
}

void VELMChiseledTextField::endEditing(bool keep)
{
    if (!editor)
        return;
    QLineEdit* finished = editor;
    // The member is cleared and the connections are cut before the line edit is hidden. Hiding it
    // takes its focus, which would otherwise report a second end of editing and keep text that
    // Escape had just rejected.
    editor = nullptr;
    finished->removeEventFilter(this);
    finished->disconnect(this);
    // The normal end of an edit first (the field takes the text and its owner hears of it), then the restyling.
    if (keep && finished->text() != text())
        setText(finished->text());
    finished->hide();
    // This may run inside the line edit's own signal or event handling, so deleting it at once
    // would destroy an object still in use on the call stack.
    finished->deleteLater();
    // A kept edit is announced even when the text is unchanged; a cancelled one emits nothing.
    if (keep)
        Q_EMIT editingFinished();
    update();
}

bool VELMChiseledTextField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            endEditing(key != Qt::Key_Escape);
            return true;
        }
    }
    return QLabel::eventFilter(watched, event);
}

void VELMChiseledTextField::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (editableField)
        beginEditing();
    else
        QLabel::mouseDoubleClickEvent(event);
}

void VELMChiseledTextField::keyPressEvent(QKeyEvent* event)
{
    if (editableField && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        beginEditing();
        return;
    }
    QLabel::keyPressEvent(event);
}

void VELMChiseledTextField::paintEvent(QPaintEvent*)
{
    if (editor)
        return;
    QPainter painter(this);
    drawContents(&painter, contentsRect());
}

void VELMChiseledTextField::drawContents(QPainter* painter, const QRectF& contents) const
{
    auto document = documentFor(text(), textFormat(), font());
    // A width of -1 turns wrapping off, so the size read below is the text's natural one.
    document->setTextWidth(wordWrap() ? contents.width() : -1);
    QRectF area = contents;
    const QSizeF size = document->size();
    // With contents from 0 to 200 and text 80 wide, centring moves the left edge to 60 and right
    // alignment to 120. Centred text 240 wide starts at -20 and overhangs both sides.
    if (alignment() & Qt::AlignHCenter)
        area.setLeft(area.left() + (area.width() - size.width()) / 2);
    else if (alignment() & Qt::AlignRight)
        area.setLeft(area.right() - size.width());
    if (alignment() & Qt::AlignVCenter)
        area.setTop(area.top() + (area.height() - size.height()) / 2);
    chisel.drawText(painter, area, *document, isEnabled());
}

LGRChiseledTextField::LGRChiseledTextField(QWidget* parent) : VELMChiseledTextField(parent)
{
    initColors();
}

VELMChiseledColors LGRChiseledTextField::colorSet()
{
    // Near-white text over a near-black shadow, the reverse of the default set's dark text over a
    // light one.
    return greys({0.96, 1.0}, {0.1, 0.9}, {0.7, 0.9}, {0.1, 0.7}, {0.3, 0.7});
}

VELMChiseledColors LGRChiseledTextField::classColors() const
{
    return colorSet();
}

LGRChiseledTextField_2::LGRChiseledTextField_2(QWidget* parent) : LGRChiseledTextField(parent)
{
    initColors();
}

VELMChiseledColors LGRChiseledTextField_2::colorSet()
{
    return greys({0.975, 1.0}, {0.05, 0.9}, {0.7, 0.9}, {0.05, 0.7}, {0.3, 0.7});
}

LGRChiseledTextField_3::LGRChiseledTextField_3(QWidget* parent) : LGRChiseledTextField(parent)
{
    initColors();
}

VELMChiseledColors LGRChiseledTextField_3::colorSet()
{
    // Inactive and disabled text stays at 0.95, so unlike the two sets above this one hardly fades
    // with its window.
    return greys({0.975, 1.0}, {0.05, 0.9}, {0.95, 1.0}, {0.05, 0.95}, {0.95, 1.0});
}

VELMChiseledTextView::VELMChiseledTextView(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(0);
    initColors();
    followActivation(this, [this](bool active) { active ? activate() : deactivate(); });
}

void VELMChiseledTextView::initColors()
{
    chisel.takeColors(classColors());
    // A text edit paints on its viewport, so the repaint has to be asked of that widget and not of
    // the view.
    viewport()->update();
}

void VELMChiseledTextView::activate()
{
    chisel.isActive = true;
    viewport()->update();
}

void VELMChiseledTextView::deactivate()
{
    chisel.isActive = false;
    viewport()->update();
}

void VELMChiseledTextView::setScrollingEnabled(bool flag)
{
    scrolling = flag;
    const Qt::ScrollBarPolicy policy = flag ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(policy);
    setVerticalScrollBarPolicy(policy);
    // Hidden scroll bars still hold a position, so an offset left from before has to be cleared
    // here.
    if (!flag) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
    }
}

void VELMChiseledTextView::scrollContentsBy(int dx, int dy)
{
    // Without scrolling every move (a wheel, a caret taken to the end) goes straight back to the origin.
    if (!scrolling && (horizontalScrollBar()->value() != 0 || verticalScrollBar()->value() != 0)) {
        // Each setValue that changes a bar calls this method again. The recursion ends because a
        // bar already at 0 reports no change, and once both are at 0 the call falls through to
        // QTextEdit.
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
        viewport()->update();
        return;
    }
    QTextEdit::scrollContentsBy(dx, dy);
}

void VELMChiseledTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    // The document is placed at minus the scroll position: scrolled down by 30, it starts at y =
    // -30 and the visible part falls inside the viewport.
    const QPointF scrolled(horizontalScrollBar()->value(), verticalScrollBar()->value());
    // The enabled state plays no part: the view always draws its state colour over its shadow.
    chisel.drawText(&painter, QRectF(-scrolled, document()->size()), *document(), true);
}

QKChiseledTextButton::QKChiseledTextButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    initColors();
    followActivation(this, [this](bool active) {
        chisel.isActive = active;
        update();
    });
}

void QKChiseledTextButton::initColors()
{
    chisel.takeColors(classColors());
    update();
}

// An invalid colour brings back the class's active and disabled colours. A valid one also sets the
// disabled colour to 0.33 of each channel: (0.9, 0.6, 0.3) gives about (0.3, 0.2, 0.1) at 90 %
// opacity. Inactive and shadow colours stay, and a later initColors discards the choice.
void QKChiseledTextButton::setActiveColor(const QColor& color)
{
    if (!color.isValid()) {
        chisel.activeColor = classColors().activeColor;
        chisel.disabledColor = classColors().disabledColor;
    } else {
        chisel.activeColor = color;
        const QColor rgb = color.toRgb();
        chisel.disabledColor
            = QColor::fromRgbF(0.33f * rgb.redF(), 0.33f * rgb.greenF(), 0.33f * rgb.blueF(), 0.9f);
    }
    update();
}

QSize QKChiseledTextButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextSingleLine, this->text());
    // Padding around the text: a title of 50 by 16 asks for 58 by 21.
    return text + QSize(8, 5);
}

void QKChiseledTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Plain text is forced, so markup or an ampersand in a title is drawn as typed.
    auto document = documentFor(text(), Qt::PlainText, font());
    const QSizeF size = document->size();
    const QRectF area((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    chisel.drawText(&painter, area, *document, isEnabled());
}

LGRChiseledTextButton::LGRChiseledTextButton(const QString& title, QWidget* parent) : QKChiseledTextButton(title, parent)
{
    initColors();
}

VELMChiseledColors LGRChiseledTextButton::classColors() const
{
    return greys({0.149, 1.0}, {0.8078, 0.9}, {0.3, 0.9}, {0.8078, 0.7}, {0.3, 1.0});
}
