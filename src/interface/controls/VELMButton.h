#pragma once

#include <QImage>
#include <QPushButton>

// The kit's push button: it fades to 70 % while its window is in the background (or shows a sheet), and presses
// with a darkened copy of its image.
class VELMButton : public QPushButton {
    Q_OBJECT
public:
    explicit VELMButton(QWidget* parent = nullptr);

    bool dimsInBackground() const { return dims; }
    void setDimsInBackground(bool flag);
    // The opacity the button is drawn with now: 0.7 while dimmed, else 1.0.
    double currentOpacity() const;

    // The image and its pressed form (the image with 20 % black painted over its opaque pixels); a null image
    // leaves the pressed image as it was.
    void setImage(const QImage& image);
    QImage image() const { return normalImage; }
    QImage alternateImage() const { return pressedImage; }
    void setAlternateImage(const QImage& image) { pressedImage = image; update(); }

    static QImage darkenedImage(const QImage& image);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool dims = true;
    QImage normalImage;
    QImage pressedImage;
};
