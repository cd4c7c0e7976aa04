#pragma once

#include <QVariant>
#include <QWidget>

class LGRAccountEntryPrintView;
class LGRAccountsDocument;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QRadioButton;

// The register print's options beside the print panel: layout mode, font size, shortest dates, split lines and grid
// lines. It starts from the preferences, hands every change at once to the print view, writes each value into the
// document's print settings under the program's own keys and asks for a new preview. The preferences change only
// when the print command keeps the options of a completed print.
class LGRAccountEntryPrintAccessoryView : public QWidget {
    Q_OBJECT
public:
    static const QString layoutModeKey;
    static const QString fontSizeKey;
    static const QString useShortestDateFormatKey;
    static const QString printSplitLineItemsKey;
    static const QString printHorizontalGridLinesKey;
    static const QString printVerticalGridLinesKey;
    static const QString updatePreviewKey;

    explicit LGRAccountEntryPrintAccessoryView(QWidget* parent = nullptr);

    // The view being printed and the document whose print settings take the keys; both outlive the accessory.
    void setPrintView(LGRAccountEntryPrintView* view);
    LGRAccountEntryPrintView* printView() const { return m_printView; }
    void setDocument(LGRAccountsDocument* document) { m_document = document; }
    // Starts every option from the preferences, as the panel shows the accessory.
    void awakeFromPreferences();

    int layoutMode() const;
    int fontSize() const;
    bool useShortestDateFormat() const;
    bool printSplitLineItems() const;
    bool printHorizontalGridLines() const;
    bool printVerticalGridLines() const;
    bool updatePreview() const { return true; }

    void setLayoutMode(int mode);
    void setFontSize(int size);
    void setUseShortestDateFormat(bool value);
    void setPrintSplitLineItems(bool value);
    void setPrintHorizontalGridLines(bool value);
    void setPrintVerticalGridLines(bool value);
    void setUpdatePreview(bool value);

    // Takes a size being typed into the size box before the panel prints; always succeeds.
    bool commitEditing();

    // The controls, for the panel's layout and for tests.
    QRadioButton* fitToWidthButton() const { return m_fitButton; }
    QRadioButton* fixedFontSizeButton() const { return m_fixedButton; }
    QComboBox* fontSizeBox() const { return m_fontSizeBox; }
    QCheckBox* useShortestDateFormatButton() const { return m_shortestDateButton; }
    QCheckBox* printSplitLineItemsButton() const { return m_splitLinesButton; }
    QCheckBox* printHorizontalGridLinesButton() const { return m_horizontalButton; }
    QCheckBox* printVerticalGridLinesButton() const { return m_verticalButton; }

Q_SIGNALS:
    // An option changed: the panel draws its preview again.
    void previewNeedsUpdate();

protected:
    // Return in the size box takes the size; the panel's Print button waits for a Return of its own.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void storeSetting(const QString& key, const QVariant& value);
    // One check-box option: its key, its box and the print view's setter.
    void setCheckBoxOption(
        const QString& key, QCheckBox* box, void (LGRAccountEntryPrintView::*apply)(bool), bool value);
    void syncInterface();
    void layoutMatrixChanged(int tag);
    void fontSizeEntered();

    LGRAccountEntryPrintView* m_printView = nullptr;
    LGRAccountsDocument* m_document = nullptr;
    QButtonGroup* m_layoutGroup = nullptr;
    QRadioButton* m_fitButton = nullptr;
    QRadioButton* m_fixedButton = nullptr;
    QComboBox* m_fontSizeBox = nullptr;
    QCheckBox* m_shortestDateButton = nullptr;
    QCheckBox* m_splitLinesButton = nullptr;
    QCheckBox* m_horizontalButton = nullptr;
    QCheckBox* m_verticalButton = nullptr;
};
