// Pictures of the controls: the font pop-up's menu, the embossed pop-up buttons and text on a dark bar, the button
// matrix and a combo box edited in a list row.

#include "interface/controls/QKFontMenuItemView.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/QKTextField.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/gallery/GalleryShots.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWidgetAction>

using gallery::shoot;

namespace {

// The button is filled before makeFontMenu() is called, and the menu is pictured apart from the
// window because an open menu is a top-level window of its own.
void fontMenu()
{
    QWidget window;
    window.setWindowTitle("Font pop-up");
    window.resize(260, 80);
    auto* button = new QKFontPopUpButton(&window);
    button->setGeometry(20, 20, 200, 26);
    button->addItem("Default");
    button->setItemData(0, QFontDatabase::systemFont(QFontDatabase::GeneralFont), Qt::FontRole);
    // The separator takes index 1, after "Default" at 0, so the families added next begin at index
    // 2 and the current index 3 is the second of them.
    button->insertSeparator(1);
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    // Twelve families at most are taken, after the sort, so the menu stays short however many
    // fonts are installed.
    button->addItems(families.mid(0, 12));
    button->setCurrentIndex(3);
    shoot(&window, "controls_font_popup");
    QMenu* menu = button->makeFontMenu();
    // popup() returns at once, where exec() would hold the function until the menu closed and no
    // picture could be taken.
    menu->popup(window.mapToGlobal(QPoint(20, 20)));
    if (QTest::qWaitForWindowExposed(menu, 3000)) {
        // value() answers null past the end of the list, so a menu with fewer than five actions
        // merely has none highlighted.
        menu->setActiveAction(menu->actions().value(4));
        // The wait runs the event loop, giving the highlight time to be painted before the menu is
        // grabbed.
        QTest::qWait(150);
        const QString path = QDir(gallery::outputFolder()).filePath("controls_font_menu.png");
        if (menu->grab().save(path))
            std::printf("%s\n", qPrintable(path));
        else
            ++gallery::failures();
    }
    menu->close();
    delete menu;
}

// A dark bar, as the register's, holding embossed pop-ups in each look and embossed text.
void embossed()
{
    QWidget window;
    window.setWindowTitle("Embossed");
    window.resize(520, 220);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(78, 84, 92));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    // The window keeps the keyboard, so the first button shows its look at rest.
    window.setFocusPolicy(Qt::StrongFocus);

    auto* idle = new LGRChiseledTextPopUpButton(&window);
    idle->move(20, 20);
    idle->setTitle("From: Checking");
    idle->move(20, 20);
    // This button only looks hovered once the enter event below has been sent to it.
    auto* hovered = new LGRChiseledTextPopUpButton(&window);
    hovered->setTitle("To: Savings");
    hovered->move(200, 20);
    auto* pressed = new LGRChiseledTextPopUpButton_2(&window);
    pressed->setTitle("Balance: Cleared");
    pressed->move(330, 20);
    auto* disabled = new LGRChiseledTextPopUpButton(&window);
    disabled->setTitle("Disabled");
    disabled->move(20, 60);
    disabled->setButtonEnabled(false);

    auto* two = new LGRChiseledTextField_2(&window);
    two->setText("Total: $1,234.00  (set 2)");
    two->setGeometry(200, 60, 300, 20);
    auto* three = new LGRChiseledTextField_3(&window);
    three->setText("Balance: $98.76  (set 3)");
    three->setGeometry(200, 84, 300, 20);
    auto* view = new VELMChiseledTextView(&window);
    view->colors().takeColors(LGRChiseledTextField::colorSet());
    view->setStringValue("A message of several lines,\nembossed as the labels are,\nand pinned to its top left.");
    view->setGeometry(20, 110, 480, 90);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window, 3000);
    // The three points are one place seen from the button, the window and the screen: the button
    // lies at (200, 20), so its own (3, 3) is (203, 23) in the window. Moving the button means
    // changing the second point too. The screen position is asked for after the window is shown,
    // when it is known.
    QEnterEvent enter(QPointF(3, 3), QPointF(203, 23), hovered->mapToGlobal(QPointF(3, 3)));
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window, 3000);
    // Keyboard focus takes effect only in an active window, hence the activation and the wait
    // before it.
    window.setFocus();
    // sendEvent() delivers the event before it returns and does not take ownership, so an event on
    // the stack will do.
    QCoreApplication::sendEvent(hovered, &enter);
    // No mouse press is simulated: the button is handed its own mouse-down image as its picture.
    pressed->setImage(pressed->stateImage(VELMChiseledTextPopUpButton::State::MouseDown));
    shoot(&window, "controls_embossed");
}

// The matrix and the table go to the layout and so become children of the window, which deletes
// them when it leaves scope at the end of the function.
void matrixAndRows()
{
    QWidget window;
    window.setWindowTitle("Matrix and rows");
    window.resize(420, 220);
    auto* layout = new QHBoxLayout(&window);
    auto* matrix = new QKMatrix(1);
    const char* titles[] = {"Cleared", "Pending (disabled)", "Void"};
    for (const char* title : titles)
        matrix->addCell(new QRadioButton(title));
    // Cells are addressed in the order of the titles above: 1 is "Pending (disabled)" and 0 is
    // "Cleared".
    matrix->cellAt(1)->setEnabled(false);
    matrix->cellAt(0)->setChecked(true);
    layout->addWidget(matrix);
    auto* table = new QTableWidget(4, 1);
    table->setColumnWidth(0, 200);
    table->verticalHeader()->setDefaultSectionSize(22);
    table->setItem(0, 0, new QTableWidgetItem("Rent"));
    table->setItem(2, 0, new QTableWidgetItem("Utilities"));
    auto* box = new QKComboBox;
    box->setStringItems({"Groceries", "Gas", "Gifts"});
    box->setText("Groceries");
    // The table takes ownership of the box and lays it over row 1, between the text rows 0 and 2;
    // row 3 stays empty.
    table->setIndexWidget(table->model()->index(1, 0), box);
    layout->addWidget(table);
    window.show();
    (void)QTest::qWaitForWindowActive(&window, 3000);
    matrix->setFocus();
    QTest::keyClick(matrix, Qt::Key_Tab);
    // Focus moves to the box last, after the Tab key has gone to the matrix, so the picture is
    // asked for with the box as the focus widget.
    box->setFocus();
    shoot(&window, "controls_matrix_and_row_text");
}

} // namespace

int main(int argc, char** argv)
{
    // The pictures are passed as a function because widgets can be made only once an application
    // object exists, and main() makes none itself.
    return gallery::run(argc, argv, [] {
        fontMenu();
        embossed();
        matrixAndRows();
    });
}
