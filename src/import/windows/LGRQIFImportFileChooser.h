#pragma once

#include <QWidget>
#include <optional>

class LGRQIFImportController;
class QComboBox;
class QFileDialog;

// The encoding pop-up under the QIF file chooser: a QIF file names no encoding, so the user says which one it is in.
// It starts at the controller's encoding and hands every choice straight back to it.
class LGRQIFImportEncodingAccessory : public QWidget {
    Q_OBJECT
public:
    explicit LGRQIFImportEncodingAccessory(LGRQIFImportController& controller, QWidget* parent = nullptr);

    QComboBox* encodingButton() const { return m_encoding; }

private:
    LGRQIFImportController& m_controller;
    QComboBox* m_encoding;
};

namespace LGRQIFImportFileChooser {

// The open panel of a QIF import into the controller's account, with the encoding pop-up below the file list. The
// pop-up starts at the account's encoding; OK stores the chosen one in the account and reads the file in it. The
// chosen path, or none when the panel was cancelled or the file could not be read (its error collected).
std::optional<QString> chooseAndReadFile(LGRQIFImportController& controller, QWidget* parent = nullptr);

// The panel itself, for the above and for tests that drive it: files only, one at a time, no types imposed.
QFileDialog* makeDialog(LGRQIFImportController& controller, QWidget* parent);

} // namespace LGRQIFImportFileChooser
