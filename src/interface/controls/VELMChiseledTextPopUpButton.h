#pragma once

#include "interface/controls/VELMChiseledTextField.h"
#include "interface/controls/VELMPopUpButton.h"

#include <memory>

// A pop-up button that looks like an embossed label followed by a small down arrow (the entry sheets' account
// labels, the balance choosers). Under the mouse, or while it has keyboard focus, a highlight drawn from three
// images (left cap, stretched middle, right cap) shows behind the title in the highlight colour; while pressed, the
// pressed variant. The title is rendered off screen by an embossed field into three state images, rebuilt whenever
// the title, the active or enabled state, the size or the screen changes.
class VELMChiseledTextPopUpButton : public VELMPopUpButton {
    Q_OBJECT
public:
    enum class State { Idle, MouseOver, MouseDown };

    explicit VELMChiseledTextPopUpButton(QWidget* parent = nullptr);
    ~VELMChiseledTextPopUpButton() override;

    // The colour set the title takes while idle; subclasses give the application's.
    virtual VELMChiseledColors classColors() const { return VELMChiseledClassColors::defaults(); }
    static QColor highlightColor() { return QColor::fromRgbF(1.0f, 1.0f, 1.0f, 1.0f); }
    static QColor shadowHighlightColor() { return QColor::fromRgbF(0.1f, 0.1f, 0.1f, 1.0f); }

    QString title() const;
    // Lays the button out again: the width follows the title (the right edge stays put unless the anchor mask's
    // bit 0 is clear), the height too when sizeHeightToFit is set.
    void setTitle(const QString& title) override;
    void setTitleFont(const QFont& font);
    void setSizeHeightToFit(bool flag) { heightToFit = flag; }
    bool sizeHeightToFit() const { return heightToFit; }
    void setFrameAnchorMask(int mask) { anchorMask = mask; }
    int frameAnchorMask() const { return anchorMask; }

    // The kit's own enabled state; the widget itself stays enabled so that a disabled button can hand clicks on.
    void setButtonEnabled(bool flag);
    bool isButtonEnabled() const { return enabledState; }
    void activate();
    void deactivate();
    bool isActive() const { return active; }

    // The arrow images kept per state; none puts back "chiseledPopUp_DownArrow_Black" for idle and
    // "chiseledPopUp_DownArrow_White" for the other two. The state images always draw "chiseledPopUp_DownArrow" in the
    // title's colours, so these settings do not change the drawing.
    void setDownArrow_Idle_Image(const QImage& image);
    void setDownArrow_MouseOver_Image(const QImage& image);
    void setDownArrow_MouseDown_Image(const QImage& image);
    QImage downArrow_Idle_Image() const { return arrowIdle; }
    QImage downArrow_MouseOver_Image() const { return arrowOver; }
    QImage downArrow_MouseDown_Image() const { return arrowDown; }

    // The button draws its own focus ring, hugging the shape of the image it shows: only while its window is
    // active and it is enabled and has keyboard focus.
    bool showsFocusRing() const;
    // Every pixel the shown image covers, fully opaque; the ring is drawn along its edge. Null when no ring shows.
    QImage focusRingMask() const;
    static QColor focusRingColor();

    void updateImages();
    QImage constructImage(State state) const;
    QImage stateImage(State state) const;
    // The state image the button shows now (the pressed look comes from the alternate image while down).
    State shownState() const { return shown; }
    bool mouseIsOver() const { return mouseOver; }
    QRect calculatedFrame() const { return calculated; }
    const VELMChiseledTextField& titleField() const { return *field; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    void showImage(State state);

private:
    void showFocusOrIdle();
    double backingScale() const;
    bool windowIsKey() const;

    std::unique_ptr<VELMChiseledTextField> field;
    QImage leftCapDown, middleDown, rightCapDown, leftCapOver, middleOver, rightCapOver;
    QImage images[3];
    QImage arrowIdle, arrowOver, arrowDown;
    State shown = State::Idle;
    QRect calculated;
    int anchorMask = 1;
    bool heightToFit = false;
    bool enabledState = true;
    bool active = true;
    bool mouseOver = false;
    bool mouseDown = false;
    bool focused = false;
    bool screenWatched = false;
};

// The application's colour sets for it: those of its field colour sets.
class LGRChiseledTextPopUpButton : public VELMChiseledTextPopUpButton {
    Q_OBJECT
public:
    explicit LGRChiseledTextPopUpButton(QWidget* parent = nullptr);
    VELMChiseledColors classColors() const override { return LGRChiseledTextField::colorSet(); }
};

class LGRChiseledTextPopUpButton_2 : public LGRChiseledTextPopUpButton {
    Q_OBJECT
public:
    explicit LGRChiseledTextPopUpButton_2(QWidget* parent = nullptr);
    VELMChiseledColors classColors() const override { return LGRChiseledTextField_2::colorSet(); }
};
