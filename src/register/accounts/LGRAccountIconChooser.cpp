/*
 * Offers pictures for an account in a pop-up menu under an image well and keeps the picked pair,
 * small and large, in memory. fill() builds the menu, and each icon item carries its pictures, or
 * the name of its large one, in a map stored as the action's data. A pick arrives through the
 * action's triggered signal and a drop or Delete through the well's imageChanged; both end in
 * m_icon and m_icon128. The code relies on the menu's order: index 0 is the account's own icon,
 * index 1 a separator, and custom icons start at index 2.
 */
#include "register/accounts/LGRAccountIconChooser.h"

#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QMenu>
#include <QProxyStyle>
#include <QFileInfo>
#include <QImageReader>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <cmath>

namespace {

// Pictures read for an icon may not ask for more memory than this (in megabytes): a hostile file cannot make the
// sheet allocate gigabytes for a 40-point icon.
constexpr int iconAllocationLimit = 64;

// The menus of pictures show each picture large enough to tell apart (half its 40 x 20 size would be a smudge).
class PictureMenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Only the small icon size differs; every other metric comes from the proxied style.
        if (metric == PM_SmallIconSize)
            return 32;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

void showPicturesLarge(QMenu* menu)
{
    auto* style = new PictureMenuStyle;
    // QWidget::setStyle() does not take ownership, so the menu is made the parent and deletes the
    // style with itself.
    style->setParent(menu);
    menu->setStyle(style);
}

QImage namedIcon(const QString& name)
{
    return VELMNSImageAdditions::imageNamed(QStringLiteral("accounticon_") + name);
}

QImage namedLargeIcon(const QString& name)
{
    return VELMNSImageAdditions::imageNamed(QStringLiteral("accounticon_") + name + QStringLiteral("_128"));
}

QImage readImage(QImageReader& reader)
{
    // The limit is static in Qt, so it stays in force for later readers in the process too. At 4
    // bytes a pixel, 64 MB is about 4096 x 4096 pixels; a larger picture reads as null.
    reader.setAllocationLimit(iconAllocationLimit);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace

// ---- The well ---------------------------------------------------------------------------------------------------

LGRAccountIconWell::LGRAccountIconWell(QWidget* parent)
    : VELMImageViewPopUpButton(parent)
{
    setAcceptDrops(true);
}

QImage LGRAccountIconWell::imageOfDrop(const QMimeData* data)
{
    if (!data)
        return {};
    // Image data comes already decoded, so the reader's limit does not apply and the sides are
    // checked instead. A picture over 16384 on a side is passed over, and the URLs are tried next.
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (!image.isNull() && image.width() <= 16384 && image.height() <= 16384)
            return image;
    }
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        QImageReader reader(url.toLocalFile());
        const QImage image = readImage(reader);
        if (!image.isNull())
            return image;
    }
    return {};
}

void LGRAccountIconWell::dragEnterEvent(QDragEnterEvent* event)
{
    // Judges the kind of data alone; files are not opened until the drop, so an accepted drag can
    // still yield no picture.
    if (event->mimeData()->hasImage() || event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void LGRAccountIconWell::dropEvent(QDropEvent* event)
{
    const QImage image = imageOfDrop(event->mimeData());
    if (image.isNull())
        return;
    event->acceptProposedAction();
    setImage2(image);
    Q_EMIT imageChanged(image);
}

void LGRAccountIconWell::keyPressEvent(QKeyEvent* event)
{
    // Handled here and not passed to the base class. The null image in the signal is what makes
    // the chooser put the account's icon back.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        setImage(QImage());
        Q_EMIT imageChanged(QImage());
        return;
    }
    VELMImageViewPopUpButton::keyPressEvent(event);
}

// ---- The chooser ------------------------------------------------------------------------------------------------

const QList<LGRAccountIconChooser::Motif>& LGRAccountIconChooser::motifs()
{
    // Built on the first call and shared afterwards. A list of variants that is not empty names
    // its top picture again, because clicking an item with a submenu opens the submenu instead of
    // choosing the item.
    static const QList<Motif> list = {
        { "dollar", {} },
        { "euro", {} },
        { "dollarstack", {} },
        { "eurostack", {} },
        { "check_white",
            { "check_blue", "check_gray", "check_green", "check_purple", "check_red", "check_white", "check_yellow" } },
        { "credit_gray",
            { "credit_blue", "credit_coal", "credit_gray", "credit_green", "credit_orange", "credit_purple",
                "credit_red", "credit_sand", "credit_white", "credit_yellow" } },
        { "coins", { "coins", "coins_silver" } },
        { "house_yellow",
            { "house_blue", "house_brown", "house_gray", "house_green", "house_red", "house_tan", "house_white",
                "house_yellow" } },
        { "loan", { "loan_blue", "loan_green", "loan_purple", "loan_red", "loan_yellow", "loan" } },
        { "moneybag",
            { "moneybag_blue", "moneybag_gray", "moneybag_green", "moneybag_purple", "moneybag_red", "moneybag",
                "moneybag_yellow" } },
        { "pig", { "pig_blue", "pig_gold", "pig_green", "pig_orange", "pig", "pig_purple", "pig_silver" } },
        { "college",
            { "college", "college_blue", "college_green", "college_purple", "college_red", "college_white",
                "college_yellow" } },
        { "SUV_green",
            { "SUV_black", "SUV_blue", "SUV_gray", "SUV_green", "SUV_red", "SUV_tan", "SUV_white", "SUV_yellow" } },
        { "car_red",
            { "car_black", "car_blue", "car_gray", "car_green", "car_red", "car_tan", "car_white", "car_yellow" } },
        { "truck_blue",
            { "truck_black", "truck_blue", "truck_gray", "truck_green", "truck_red", "truck_tan", "truck_white",
                "truck_yellow" } },
        { "chest_brown",
            { "chest_black", "chest_blue", "chest_brown", "chest_gray", "chest_green", "chest_purple", "chest_red",
                "chest_yellow" } },
        { "vacation", {} },
        { "hospital", {} },
    };
    return list;
}

QStringList LGRAccountIconChooser::builtInNames()
{
    QStringList names;
    for (const Motif& motif : motifs()) {
        // The top name goes in first and is then skipped among its variants: the check_white motif
        // gives check_white followed by the six other colours.
        if (!names.contains(motif.top))
            names.append(motif.top);
        for (const QString& variant : motif.variants)
            if (!names.contains(variant))
                names.append(variant);
    }
    return names;
}

LGRAccountIconChooser::LGRAccountIconChooser(LGRAccountIconWell* well, QObject* parent)
    : QObject(parent)
    , m_well(well)
{
    connect(well, &LGRAccountIconWell::imageChanged, this, &LGRAccountIconChooser::wellChanged);
}

QAction* LGRAccountIconChooser::makeNamedIconItem(const QString& name)
{
    // The large picture is read only when the item is chosen: a filling shows the small ones alone.
    QAction* item = makeIconItem(namedIcon(name), QImage(), false);
    // data() returns a copy, so the map has to be stored again after the name is added.
    QVariantMap represented = item->data().toMap();
    represented.insert(QStringLiteral("icon128Name"), name);
    item->setData(represented);
    item->setObjectName(QStringLiteral("accounticon_") + name);
    return item;
}

QAction* LGRAccountIconChooser::makeIconItem(const QImage& small, const QImage& large, bool custom)
{
    auto* item = new QAction(m_well->itemMenu());
    if (!small.isNull())
        item->setIcon(QIcon(QPixmap::fromImage(small)));
    // A key is present only when there is something behind it; iconItemChosen() leaves the
    // matching half of the choice alone when a key is absent.
    QVariantMap represented;
    if (!small.isNull())
        represented.insert(QStringLiteral("icon"), small);
    if (!large.isNull())
        represented.insert(QStringLiteral("icon128"), large);
    if (custom)
        represented.insert(QStringLiteral("custom"), true);
    item->setData(represented);
    connect(item, &QAction::triggered, this, [this, item] { iconItemChosen(item); });
    return item;
}

void LGRAccountIconChooser::empty()
{
    // removeItem() only takes the item out of the menu, so it is deleted here. Deleting a motif's
    // item also schedules its submenu for deletion, through the connection made in fill().
    while (QAction* last = m_well->lastItem()) {
        m_well->removeItem(last);
        delete last;
    }
    m_icon.reset();
    m_icon128.reset();
}

void LGRAccountIconChooser::fill(const QByteArray& icon, const QByteArray& highResolutionIcon)
{
    empty();
    QImage small = VELMAccountIconImages::iconFromData(icon);
    QImage large = VELMAccountIconImages::iconFromData(highResolutionIcon);
    // Each size falls back to the default picture on its own. Data that does not decode is treated
    // like empty data.
    if (small.isNull())
        small = namedIcon(QStringLiteral("default"));
    if (large.isNull())
        large = namedLargeIcon(QStringLiteral("default"));
    m_well->setImage2(small);
    // fill() can run again on the same menu, and the check keeps it from adding another style each
    // time. Submenus are new on each filling and need their own.
    if (!dynamic_cast<PictureMenuStyle*>(m_well->itemMenu()->style()))
        showPicturesLarge(m_well->itemMenu());
    // This item must stay first: wellChanged() reads the account's original pictures back from it.
    m_well->addItem(makeIconItem(small, large, false));
    m_well->itemMenu()->addSeparator();
    for (const Motif& motif : motifs()) {
        QAction* top = makeNamedIconItem(motif.top);
        if (!motif.variants.isEmpty()) {
            auto* submenu = new QMenu(QString(), m_well->itemMenu());
            showPicturesLarge(submenu);
            for (const QString& variant : motif.variants) {
                QAction* item = makeNamedIconItem(variant);
                // makeIconItem() gave the item to the main menu. Moved to the submenu, it is
                // deleted with it; empty() walks only the main menu and would leave it behind.
                item->setParent(submenu);
                submenu->addAction(item);
            }
            top->setMenu(submenu);
            // The submenu lives as long as its item: each filling makes new ones.
            connect(top, &QObject::destroyed, submenu, &QObject::deleteLater);
        }
        m_well->addItem(top);
    }
    m_well->itemMenu()->addSeparator();
    QAction* choose = m_well->addItemWithTitle(tr("Choose..."));
    choose->setObjectName(QStringLiteral("accountEditSheet_Icon_Choose"));
    connect(choose, &QAction::triggered, this, &LGRAccountIconChooser::choose);
    m_well->selectItemAtIndex(0);
}

void LGRAccountIconChooser::iconItemChosen(QAction* item)
{
    if (!item)
        return;
    const QVariantMap represented = item->data().toMap();
    if (represented.contains(QStringLiteral("icon")))
        m_icon = qvariant_cast<QImage>(represented.value(QStringLiteral("icon")));
    if (represented.contains(QStringLiteral("icon128")))
        m_icon128 = qvariant_cast<QImage>(represented.value(QStringLiteral("icon128")));
    // For car_blue, the small picture came from the item's data above, and
    // accounticon_car_blue_128 is loaded only now.
    if (represented.contains(QStringLiteral("icon128Name"))) {
        const QImage large = namedLargeIcon(represented.value(QStringLiteral("icon128Name")).toString());
        if (!large.isNull())
            m_icon128 = large;
    }
    // The selection returns to the first item whatever was picked; the choice is shown by the
    // well's picture instead.
    m_well->selectItemAtIndex(0);
    if (m_icon)
        m_well->setImage2(*m_icon);
}

void LGRAccountIconChooser::wellChanged(const QImage& image)
{
    // The well shows the picture as dropped, while the choice holds the two fitted copies made by
    // addCustomIcon().
    if (!image.isNull()) {
        addCustomIcon(image);
        m_well->setImage2(image);
        return;
    }
    // The shown image was removed: back to the account's icon as it was when the sheet opened.
    const auto items = m_well->itemMenu()->actions();
    if (items.isEmpty())
        return;
    const QVariantMap represented = items.first()->data().toMap();
    // Both halves are assigned rather than reset, so from here on chosenIcon() returns the
    // account's own picture and not "none".
    m_icon = qvariant_cast<QImage>(represented.value(QStringLiteral("icon")));
    m_icon128 = qvariant_cast<QImage>(represented.value(QStringLiteral("icon128")));
    m_well->setImage2(*m_icon);
}

QSize LGRAccountIconChooser::fittedSize(const QSize& size, const QSize& box)
{
    // A side of zero would divide by zero below.
    if (size.isEmpty())
        return {};
    // The tighter side decides, and small pictures are enlarged too. A 16 x 5 picture in a 40 x 20
    // box has scales 2.5 and 4; 2.5 gives 40 x 12.5, which becomes 40 x 12.
    const double scale = std::min(double(box.width()) / size.width(), double(box.height()) / size.height());
    // Halves go to the even side, as the platform's rounding of frame sizes does.
    const auto round = [](double value) { return int(std::nearbyint(value)); };
    // A very flat picture keeps at least one pixel: 1000 x 2 in 40 x 20 would otherwise come out
    // with height 0.
    return QSize(std::max(1, round(size.width() * scale)), std::max(1, round(size.height() * scale)));
}

QImage LGRAccountIconChooser::fittedImage(const QImage& image, const QSize& box)
{
    // Sizes are taken in points: 80 x 40 pixels at a ratio of 2 count as 40 x 20.
    const QSize size = fittedSize(image.size() / std::max(1.0, image.devicePixelRatio()), box);
    if (size.isEmpty())
        return {};
    QImage fitted(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, which would show through the transparent parts of the
    // picture.
    fitted.fill(Qt::transparent);
    QPainter painter(&fitted);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRect(QPoint(0, 0), size), image);
    return fitted;
}

void LGRAccountIconChooser::addCustomIcon(const QImage& image)
{
    const QImage small = fittedImage(image, QSize(40, 20));
    const QImage large = fittedImage(image, QSize(128, 64));
    // Returns before the menu or the choice is touched, so the earlier choice stands.
    if (small.isNull())
        return;
    QAction* item = makeIconItem(small, large, true);
    const auto items = m_well->itemMenu()->actions();
    // Looks whether an earlier custom icon already sits at index 2. If not, a separator goes in
    // first and the item then pushes it down to 3, ahead of the motifs. Later custom icons are
    // inserted above the earlier ones, newest first, and share that separator.
    const bool customBelow = items.size() > 2 && items.at(2)->data().toMap().contains(QStringLiteral("custom"));
    if (!customBelow) {
        auto* separator = new QAction(m_well->itemMenu());
        separator->setSeparator(true);
        m_well->insertItem(separator, 2);
    }
    m_well->insertItem(item, 2);
    m_icon = small;
    m_icon128 = large;
}

QImage LGRAccountIconChooser::imageForFile(const QString& path)
{
    QImageReader reader(path);
    QImage image = readImage(reader);
    if (!image.isNull())
        return image;
    // Reached when the file does not decode, which includes pictures refused for their size.
    const QIcon icon = QFileIconProvider().icon(QFileInfo(path));
    if (icon.isNull())
        return {};
    return icon.pixmap(128, 128).toImage();
}

void LGRAccountIconChooser::choose()
{
    const QString path = QFileDialog::getOpenFileName(m_well->window(), tr("Choose an Account Icon"));
    // The path is empty when the user cancels.
    if (path.isEmpty())
        return;
    const QImage image = imageForFile(path);
    if (image.isNull())
        return;
    addCustomIcon(image);
    m_well->selectItemAtIndex(0);
    // Unlike after a drop, the well gets the fitted small picture here, not the full one.
    if (m_icon)
        m_well->setImage2(*m_icon);
}
