#pragma once

#include "interface/controls/VELMImageViewPopUpButton.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <optional>

class QAction;
class QMimeData;

// The image well of the account settings sheet: an image dropped on it becomes a custom icon; Delete removes the
// shown image (the chooser then goes back to the account's icon).
class LGRAccountIconWell : public VELMImageViewPopUpButton {
    Q_OBJECT
public:
    explicit LGRAccountIconWell(QWidget* parent = nullptr);
    // The picture a drop carries: image data, or the first local file that reads as a picture. Null otherwise.
    static QImage imageOfDrop(const QMimeData* data);

Q_SIGNALS:
    // The user dropped an image on the well (the well shows it) or removed the shown one (null image).
    void imageChanged(const QImage& image);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The account icon chooser: the well's menu of the account's icon, the built-in icons by motif (colour variants in
// submenus), custom icons made while the sheet is open and "Choose...". The choice is kept here until the sheet's OK.
class LGRAccountIconChooser : public QObject {
    Q_OBJECT
public:
    // The built-in icons: each top item's name and its submenu's names (empty for a motif without variants).
    struct Motif {
        QString top;
        QStringList variants;
    };
    static const QList<Motif>& motifs();
    // Every built-in icon name once, without the "accounticon_" prefix.
    static QStringList builtInNames();

    explicit LGRAccountIconChooser(LGRAccountIconWell* well, QObject* parent = nullptr);
    LGRAccountIconWell* well() const { return m_well; }

    // Rebuilds the menu for an account's stored icons (PNG data; empty for the default icon).
    void fill(const QByteArray& icon, const QByteArray& highResolutionIcon);
    // Removes every item, last first.
    void empty();

    // The chosen small and large icons; none until a choice was made.
    std::optional<QImage> chosenIcon() const { return m_icon; }
    std::optional<QImage> chosenHighResolutionIcon() const { return m_icon128; }

    // An icon item was chosen (or the well changed): the choice follows it.
    void iconItemChosen(QAction* item);
    void wellChanged(const QImage& image);
    // Makes a custom icon item from the picture and chooses it.
    void addCustomIcon(const QImage& image);
    // Reads a picture from a file (refusing pictures over the allocation limit); a file that is no picture gives the
    // icon the desktop shows for it. Null when neither exists.
    static QImage imageForFile(const QString& path);
    // Asks for a file and makes a custom icon of it.
    void choose();

    // The picture scaled to fit the box with its proportions kept, its sides rounded to whole points (halves to even).
    static QImage fittedImage(const QImage& image, const QSize& box);
    static QSize fittedSize(const QSize& size, const QSize& box);

private:
    QAction* makeIconItem(const QImage& small, const QImage& large, bool custom);
    // An item of one of the shipped pictures ("car_blue"), its large picture read when it is chosen.
    QAction* makeNamedIconItem(const QString& name);
    LGRAccountIconWell* m_well;
    std::optional<QImage> m_icon;
    std::optional<QImage> m_icon128;
};
