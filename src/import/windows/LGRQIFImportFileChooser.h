#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>

class LGRQIFImportAccountsController;
class LGRQIFImportController;
class QComboBox;
class QFileDialog;

// The encoding pop-up under the QIF file chooser: a QIF file names no encoding, so the user says which one it is in.
// It starts at the encoding it is given and hands every choice straight back to its owner.
class LGRQIFImportEncodingAccessory : public QWidget {
    Q_OBJECT
public:
    LGRQIFImportEncodingAccessory(uint64_t encoding, std::function<void(uint64_t)> chosen, QWidget* parent = nullptr);

    QComboBox* encodingButton() const { return m_encoding; }

private:
    std::function<void(uint64_t)> m_chosen;
    QComboBox* m_encoding;
};

namespace LGRQIFImportFileChooser {

// The open panel of a QIF import into the controller's account, with the encoding pop-up below the file list. The
// pop-up starts at the account's encoding; OK stores the chosen one in the account and reads the file in it. The
// chosen path, or none when the panel was cancelled or the file could not be read (its error collected).
std::optional<QString> chooseAndReadFile(LGRQIFImportController& controller, QWidget* parent = nullptr);

// The open panel of a new document made from a QIF file: the pop-up starts at the controller's encoding (the
// preference's), and the controller keeps each choice; it stores the one confirmed with the file. The chosen path,
// or none when the panel was cancelled.
std::optional<QString> chooseFileForNewDocument(LGRQIFImportAccountsController& controller, QWidget* parent = nullptr);

// The panel itself, for the above and for tests that drive it: files only, one at a time, no types imposed.
QFileDialog* makeDialog(uint64_t encoding, std::function<void(uint64_t)> chosen, QWidget* parent);

} // namespace LGRQIFImportFileChooser
