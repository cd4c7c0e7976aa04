#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPointF>
#include <QTextEdit>

class QTextDocument;

// The embossing of a control: text in one colour over a one-point shadow of a contrasting colour, in the colours of
// its state (active, inactive, disabled). Shared by the embossed label and button.
struct VELMChiseledColors {
    QColor activeColor;
    QColor inactiveColor;
    QColor shadowActiveColor;
    QColor shadowInactiveColor;
    QColor disabledColor;
    bool isActive = true;
    // In drawing coordinates: (0, 1) is one point below the text.
    QPointF shadowOffset {0.0, 1.0};
    float shadowBlurRadius = 0.0f;

    // The five colours of `from` (state and shadow geometry stay).
    void takeColors(const VELMChiseledColors& from);
    QColor currentTextColor(bool enabled) const;
    // Invalid when disabled: a disabled control has no shadow.
    QColor currentShadowColor(bool enabled) const;
    // The text (plain or HTML) drawn twice into rect: the shadow first, then the text in the state colour; links
    // keep their own colour. Font smoothing and anti-aliasing stay as the painter has them.
    void drawText(QPainter* painter, const QRectF& rect, QTextDocument& document, bool enabled) const;
};

// Class colours of embossed labels: the named resource colour when it exists, else the fixed fallback.
struct VELMChiseledClassColors {
    static VELMChiseledColors defaults();
    static void setDefaults(const VELMChiseledColors& colors);
};

// An embossed label (balances, totals, short messages). Follows its window's activation: inactive while another
// window is active or the application is in the background.
class VELMChiseledTextField : public QLabel {
    Q_OBJECT
public:
    explicit VELMChiseledTextField(QWidget* parent = nullptr);
    explicit VELMChiseledTextField(const QString& text, QWidget* parent = nullptr);

    VELMChiseledColors& colors() { return chisel; }
    const VELMChiseledColors& colors() const { return chisel; }
    // Sets the five colours from the class (the colour set of a subclass applies).
    void initColors();
    virtual VELMChiseledColors classColors() const { return VELMChiseledClassColors::defaults(); }
    void activate();
    void deactivate();
    bool isActive() const { return chisel.isActive; }
    QColor currentTextColor() const { return chisel.currentTextColor(isEnabled()); }
    // The shadow colour of the state, whether or not the field is enabled (drawings of its owner use it).
    QColor currentShadowColor() const { return chisel.isActive ? chisel.shadowActiveColor : chisel.shadowInactiveColor; }
    // Draws the text as the field shows it, into the area (in the painter's coordinates); also for owners that
    // render the field off screen.
    void drawContents(QPainter* painter, const QRectF& area) const;

    QSize sizeHint() const override;

    // An editable field is edited in place by a double click or Return: while the editor is up the field draws
    // nothing of its own, so only the editor's text shows.
    void setEditable(bool editable) { editableField = editable; }
    bool isEditable() const { return editableField; }
    void beginEditing();
    QLineEdit* fieldEditor() const { return editor; }
    bool suspendsDrawing() const { return editor != nullptr; }

Q_SIGNALS:
    // The edit ended and the field took the edited text.
    void editingFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void endEditing(bool keep);

    VELMChiseledColors chisel;
    bool editableField = false;
    QLineEdit* editor = nullptr;
};

// The application's colour sets: light text on a dark shadow (fields) and dark text on a light shadow (buttons).
class LGRChiseledTextField : public VELMChiseledTextField {
    Q_OBJECT
public:
    explicit LGRChiseledTextField(QWidget* parent = nullptr);
    VELMChiseledColors classColors() const override;
    static VELMChiseledColors colorSet();
};

// Brighter text over a darker shadow, for the darker bars of the register.
class LGRChiseledTextField_2 : public LGRChiseledTextField {
    Q_OBJECT
public:
    explicit LGRChiseledTextField_2(QWidget* parent = nullptr);
    VELMChiseledColors classColors() const override { return colorSet(); }
    static VELMChiseledColors colorSet();
};

// As bright while inactive as while active; its disabled text keeps the inactive colour.
class LGRChiseledTextField_3 : public LGRChiseledTextField {
    Q_OBJECT
public:
    explicit LGRChiseledTextField_3(QWidget* parent = nullptr);
    VELMChiseledColors classColors() const override { return colorSet(); }
    static VELMChiseledColors colorSet();
};

// Multi-line embossed text (an alert's message, the error list). Its colour follows only the active state: a
// disabled view keeps its colour and its shadow. Unless scrolling is enabled the text stays pinned to its top left.
class VELMChiseledTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit VELMChiseledTextView(QWidget* parent = nullptr);

    VELMChiseledColors& colors() { return chisel; }
    const VELMChiseledColors& colors() const { return chisel; }
    virtual VELMChiseledColors classColors() const { return VELMChiseledClassColors::defaults(); }
    void initColors();
    void activate();
    void deactivate();
    bool isActive() const { return chisel.isActive; }
    QColor currentTextColor() const { return chisel.currentTextColor(true); }
    QColor currentShadowColor() const { return chisel.currentShadowColor(true); }

    void setStringValue(const QString& text) { setPlainText(text); }
    void setAttributedStringValue(const QString& html) { setHtml(html); }
    bool scrollingEnabled() const { return scrolling; }
    void setScrollingEnabled(bool flag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    VELMChiseledColors chisel;
    bool scrolling = false;
};

// A button whose title is embossed. Setting its active colour derives its disabled colour (a third as bright).
class QKChiseledTextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit QKChiseledTextButton(const QString& title = QString(), QWidget* parent = nullptr);
    VELMChiseledColors& colors() { return chisel; }
    void setActiveColor(const QColor& color);
    virtual VELMChiseledColors classColors() const { return VELMChiseledClassColors::defaults(); }
    void initColors();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VELMChiseledColors chisel;
};

class LGRChiseledTextButton : public QKChiseledTextButton {
    Q_OBJECT
public:
    explicit LGRChiseledTextButton(const QString& title = QString(), QWidget* parent = nullptr);
    VELMChiseledColors classColors() const override;
};
