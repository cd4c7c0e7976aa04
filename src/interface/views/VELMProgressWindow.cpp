/*
 * Lays out the dialog once in its constructor; afterwards only its width follows the Cancel
 * button, while a click on that button goes to the delegate and leaves the dialog open.
 */
#include "interface/views/VELMProgressWindow.h"

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMWindow.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

VELMProgressWindow::VELMProgressWindow(QWidget* parent)
    : QDialog(parent)
    , icon(new QLabel)
    , title(VELMPlainText::label(new QLabel))
    , step(VELMPlainText::label(new QLabel))
    , progress(new QProgressBar)
    , cancel(new QPushButton(QCoreApplication::translate("OrlixKit", "Cancel")))
{
    VELMWindow::attach(this);
    setWindowTitle(QCoreApplication::applicationName());
    QIcon appIcon = QApplication::windowIcon();
    // A null icon would yield an empty pixmap and leave a blank 48 by 48 square.
    if (appIcon.isNull())
        appIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    icon->setPixmap(appIcon.pixmap(48, 48));
    icon->setFixedSize(48, 48);
    title->setFont(QKNSFontAdditions::boldSystemFontOfSize(13));
    progress->setTextVisible(false);
    auto* grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(title, 0, 1, 1, 2);
    grid->addWidget(step, 1, 1, 1, 2);
    grid->addWidget(progress, 2, 1);
    grid->addWidget(cancel, 2, 2);
    grid->setColumnStretch(1, 1);
    // Keeps the layout from imposing a minimum size that could block the narrowing in
    // setCancelHidden.
    grid->setSizeConstraint(QLayout::SetNoConstraint);
    // The delegate is read at each click, so it may be set, replaced or cleared after
    // construction.
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (progressDelegate)
            progressDelegate->progressWindowCanceled(this);
    });
    resize(420, sizeHint().height());
}

void VELMProgressWindow::setCancelHidden(bool flag)
{
    // A repeated call would otherwise change the width twice.
    if (flag == hidden)
        return;
    const int width = cancel->width();
    cancel->setEnabled(!flag);
    cancel->setVisible(!flag);
    // With an 80-pixel button, hiding takes a 420-pixel dialog to 340.
    resize(this->width() + (flag ? -width : width), height());
    hidden = flag;
}
