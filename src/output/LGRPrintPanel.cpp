/*
 * Puts a live print preview, an orientation box and an optional accessory widget into one modal
 * dialog. The preview and the orientation box work on the caller's QPrinter: choosing an
 * orientation writes it to that printer and then asks the preview to redraw. For each redraw the
 * preview emits paintRequested, and the handler runs the page source through the print runner and
 * keeps the page count it returns.
 */
#include "output/LGRPrintPanel.h"

#include "output/LGRAccountEntryPrintAccessoryView.h"
#include "interface/print/LGRPageSource.h"
#include "interface/print/LGRPrintRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

LGRPrintPanel::LGRPrintPanel(LGRPageSource& source, QPrinter& printer, double scale,
    LGRAccountEntryPrintAccessoryView* accessory, QWidget* parent)
    : QDialog(parent)
    , m_source(source)
    , m_printer(printer)
    , m_scale(scale)
    , m_accessory(accessory)
{
    setWindowTitle(tr("Print"));
    setWindowModality(Qt::ApplicationModal);
    m_preview = new QPrintPreviewWidget(&m_printer, this);
    m_preview->setMinimumSize(360, 440);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &LGRPrintPanel::paintPreview);

    m_orientation = new QComboBox(this);
    // The order matters: setOrientation and the initial selection below rely on Portrait being
    // index 0 and Landscape index 1.
    m_orientation->addItem(tr("Portrait"), int(QPageLayout::Portrait));
    m_orientation->addItem(tr("Landscape"), int(QPageLayout::Landscape));
    m_orientation->setCurrentIndex(m_printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    // QComboBox emits activated only for a choice made by the user, so the setCurrentIndex call in
    // setOrientation does not lead back here.
    connect(m_orientation, &QComboBox::activated, this,
        [this](int index) { setOrientation(QPageLayout::Orientation(m_orientation->itemData(index).toInt())); });

    auto* side = new QVBoxLayout;
    auto* form = new QFormLayout;
    form->addRow(tr("Orientation:"), m_orientation);
    side->addLayout(form);
    if (m_accessory) {
        side->addWidget(m_accessory);
        connect(m_accessory, &LGRAccountEntryPrintAccessoryView::previewNeedsUpdate, m_preview,
            &QPrintPreviewWidget::updatePreview);
    }
    side->addStretch(1);

    auto* buttons = new QDialogButtonBox(this);
    m_print = buttons->addButton(tr("Print..."), QDialogButtonBox::AcceptRole);
    m_print->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Edits in the accessory are committed before accept() ends the dialog; Cancel goes straight
    // to reject without that step.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (m_accessory)
            m_accessory->commitEditing();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_preview, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);
}

// Qt deletes child widgets in the base class destructor, which runs after this body, so the
// accessory has to be detached here or it would be deleted with the dialog.
LGRPrintPanel::~LGRPrintPanel()
{
    // The accessory belongs to the print command, not to the panel.
    if (m_accessory && m_accessory->parent() != nullptr)
        m_accessory->setParent(nullptr);
}

void LGRPrintPanel::setOrientation(QPageLayout::Orientation orientation)
{
    // The printer is changed first because the redraw takes its page layout from it.
    m_printer.setPageOrientation(orientation);
    m_orientation->setCurrentIndex(orientation == QPageLayout::Landscape ? 1 : 0);
    m_preview->updatePreview();
}

void LGRPrintPanel::paintPreview(QPrinter* printer)
{
    m_pages = LGRPrintRunner::runOnPrinter(m_source, *printer, m_scale);
}
