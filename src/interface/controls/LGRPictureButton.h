#pragma once

#include <QPushButton>

// A push button with a picture beside its title that gives way first where a row has little room: the button narrows
// to its title, and below the width the picture and the title need together it shows the title alone. Its preferred
// size still counts the picture, so the picture comes back as soon as the row has room for it again. The title is
// never cut: it is the button's least width.
class LGRPictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit LGRPictureButton(const QString& title, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the button is too narrow for its picture beside its title, and so shows the title alone.
    bool showsTitleOnly() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
