#pragma once

#include <QLineEdit>
#include <QTextEdit>

// A text field that tells its owner when it has gained the keyboard focus (the sheets move their selection or
// completion state then).
class LGRTextField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void didBecomeFirstResponder(LGRTextField* field);

protected:
    void focusInEvent(QFocusEvent* event) override;
};

// A password field that shows nothing while it is not being typed into: only the field being edited shows its
// bullets, as a field editor over it would.
class QKSecureTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QKSecureTextField(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A text field whose text is drawn dimmed while it is disabled; the colour it was given stays its enabled colour.
class QKDimsWhenDisabledTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit QKDimsWhenDisabledTextField(QWidget* parent = nullptr);
    // The colour of the text of a disabled field (the system's tertiary label colour).
    static QColor dimmedTextColor();

protected:
    void changeEvent(QEvent* event) override;

private:
    void dimDisabledText();
    bool m_dimming = false;
};

// A text view that draws a grey placeholder while it holds no text. The placeholder serves the drawing only: asking
// for it answers none, so nothing mistakes it for the view's text.
class QKTextView : public QTextEdit {
    Q_OBJECT
public:
    explicit QKTextView(QWidget* parent = nullptr);

    void setPlaceholderString(const QString& placeholder);
    QString placeholderString() const { return QString(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void textDidChange();

    QString m_placeholder;
    qsizetype m_lastTextLength = 0;
};
