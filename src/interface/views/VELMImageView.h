#pragma once

#include <QImage>
#include <QLabel>
#include <QString>
#include <QWidget>

class QTextDocument;

// An image well that draws its image itself: only ever scaled down, dimmed to 0.7 while its window is in the
// background, and while empty it can show a default image: one that was set, or a dashed rounded border with a
// centred text.
class VELMImageView : public QWidget {
    Q_OBJECT
public:
    enum Scaling { ProportionallyDown = 0, AxesIndependently = 1, None = 2, ProportionallyUpOrDown = 3 };

    explicit VELMImageView(QWidget* parent = nullptr);
    ~VELMImageView() override;

    void setImage(const QImage& image);
    QImage image() const { return picture; }
    void setImageScaling(int scaling);
    int imageScaling() const { return scaling; }
    bool dimsInBackground() const { return true; }
    void setDrawsDefaultImage(bool draws);
    bool drawsDefaultImage() const { return drawsDefault; }
    void setDefaultImage(const QImage& image);
    // The default image that was set, or one made now from the border and the text.
    QImage defaultImage() const;
    void setDefaultImageString(const QString& text);
    QString defaultImageString() const { return defaultText; }
    void setDefaultImageAttributedString(const QTextDocument* text);
    // The dashed rounded border of the made default image, at the widget's size.
    QImage defaultImageBorder() const;
    static QColor defaultImageStringColor();

    // Where the image is drawn in the widget's coordinates, and at what opacity.
    QRectF imageDestination() const;
    double drawingFraction() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QImage picture;
    int scaling = ProportionallyDown;
    bool drawsDefault = false;
    QImage setDefault;
    QString defaultText;
    QTextDocument* defaultAttributed = nullptr;
};

// A decorative image (an alert's icon, a status mark beside a text): the platform's image label, passed over by the
// accessibility system, which neither lists it nor reads it out.
class VELMImageViewNoAccessibility : public QLabel {
    Q_OBJECT
public:
    explicit VELMImageViewNoAccessibility(QWidget* parent = nullptr);
    bool accessibilityIsIgnored() const { return true; }
};
