#pragma once

#include <QList>
#include <QPointer>
#include <QPushButton>

#include <memory>

// A push button with a picture beside its title that gives way first where a row has little room: the button narrows
// to its title, and below the width the picture and the title need together it shows the title alone. Its preferred
// size still counts the picture, so the picture comes back as soon as the row has room for it again. The title is
// never cut: it is the button's least width.
class LGRPictureButton : public QPushButton {
    Q_OBJECT
public:
    explicit LGRPictureButton(const QString& title, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;
    // Whether the button shows its title alone: it is too narrow for its picture beside its title, or it stands in a
    // bar where another button is.
    bool showsTitleOnly() const;

    // Makes these buttons one bar: they show their pictures together or their titles alone together, so a bar never
    // shows pictures on some buttons and not on others.
    static void showPicturesTogether(const QList<LGRPictureButton*>& bar);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool tooNarrowForPicture() const;

    std::shared_ptr<QList<QPointer<LGRPictureButton>>> m_bar;
};
