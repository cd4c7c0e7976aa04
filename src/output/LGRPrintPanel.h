#pragma once

#include <QDialog>
#include <QPageLayout>

class LGRAccountEntryPrintAccessoryView;
class LGRPageSource;
class QComboBox;
class QPrintPreviewWidget;
class QPrinter;
class QPushButton;

// Our print panel, shown before the system's print dialog: a live preview of the pages, the print options accessory
// beside it and the orientation. Every change of an option or of the orientation draws the preview again. Accepting
// goes on to the print dialog; the printer keeps the paper and orientation chosen here.
class LGRPrintPanel : public QDialog {
    Q_OBJECT
public:
    // The source, printer and accessory outlive the panel; the accessory is shown inside it while it lives.
    LGRPrintPanel(LGRPageSource& source, QPrinter& printer, double scale, LGRAccountEntryPrintAccessoryView* accessory,
        QWidget* parent = nullptr);
    ~LGRPrintPanel() override;

    QPrintPreviewWidget* preview() const { return m_preview; }
    QComboBox* orientationBox() const { return m_orientation; }
    QPushButton* printButton() const { return m_print; }
    LGRAccountEntryPrintAccessoryView* accessory() const { return m_accessory; }
    // Pages drawn by the last preview.
    int previewPageCount() const { return m_pages; }
    void setOrientation(QPageLayout::Orientation orientation);

private:
    void paintPreview(QPrinter* printer);

    LGRPageSource& m_source;
    QPrinter& m_printer;
    double m_scale;
    LGRAccountEntryPrintAccessoryView* m_accessory;
    QPrintPreviewWidget* m_preview;
    QComboBox* m_orientation;
    QPushButton* m_print;
    int m_pages = 0;
};
