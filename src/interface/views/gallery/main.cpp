// The interface kit's gallery: its windows with fixture data (see GalleryShots.h).

#include "interface/controls/QKTableRowControls.h"
#include "interface/controls/QKTableRowViewPopUpButton.h"
#include "interface/views/QKAlert.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/QKNSBezierPathAdditions.h"
#include "interface/views/QKPopover.h"
#include "interface/views/VELMImageAndTextCell.h"
#include "interface/views/VELMImageView.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMProgressWindow.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMTableViewDataSource.h"
#include "interface/views/VELMNSTableHeaderView.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"
#include "GalleryShots.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QTextStream>
#include <QTreeView>
#include <QVBoxLayout>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using gallery::shoot;

// Paints the icon afresh at 32 by 32 pixels for each call. The squircle runs from 2 to 30 on both
// axes, which leaves a clear margin of 2 pixels for the smoothed edge. sheetGallery() shows the
// result at a smaller size and drawingGallery() enlarges it.
QImage accountIcon(const QColor& colour)
{
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this fill the margin and corners could show
    // leftover memory.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(QKNSBezierPathAdditions::bezierPathWithSquircle(QRectF(2, 2, 28, 28), 8), colour);
    // The pen colours only the text: fillPath() draws no outline.
    painter.setPen(Qt::white);
    painter.setFont(QFont("Liberation Sans", 14, QFont::Bold));
    painter.drawText(image.rect(), Qt::AlignCenter, "$");
    return image;
}

// Builds three panels one after another. Each is laid out after its texts and buttons are set,
// then pictured, then hidden before the next one is made.
void alertGallery()
{
    QKAlert alert("Delete Entry", "Delete the selected entry?",
        "The entry \"Grocery Outlet\" of 14 March for 82.40 is removed from Checking. This cannot be undone.", QImage(),
        { "Delete", "Cancel" });
    // "\r" is the Return key and "\033" is Escape (octal 33, decimal 27), so the first button
    // answers to Return and the second to Escape.
    alert.buttonAtIndex(0)->setKeyEquivalent("\r");
    alert.buttonAtIndex(1)->setKeyEquivalent("\033");
    alert.setDontShowThisAgainMessage("Do not ask again");
    // The message is set and its check box shown before layoutSubviews(), so that the layout has
    // both to work with.
    alert.showDontShowThisAgainButton();
    alert.layoutSubviews();
    shoot(alert.window(), "alert");
    alert.window()->hide();

    QKAlert countdown("Restore Backup", "Replace the open document with the backup of 12 March?",
        "Every change made since the backup was taken will be lost.", QImage(), { "Replace", "Open Backup", "Cancel" });
    // Started before the layout and the shot, with 5 seconds to run, so that the picture is taken
    // of a button whose countdown has begun.
    countdown.buttonAtIndex(0)->countdownForSeconds(5);
    countdown.layoutSubviews();
    shoot(countdown.window(), "alert-countdown");
    countdown.window()->hide();

    // A message longer than the screen scrolls inside the panel; the buttons stay on screen.
    QString lines;
    // The count is what makes the text outgrow the screen: 200 lines, from Household 1 to
    // Household 200, each with its own line break. With only a few lines the shot would show an
    // ordinary panel.
    for (int line = 1; line <= 200; ++line)
        lines += QStringLiteral("Household %1.lwaccounts could not be read from the backup folder.\n").arg(line);
    QKAlert tall("Backups", "Some backups could not be read.", lines, QImage(), { "OK", "Cancel" });
    tall.layoutSubviews();
    shoot(tall.window(), "alert-long-message");
    tall.window()->hide();
}

// No work runs behind this panel. Its texts are fixed, and 42 in a range of 0 to 100 holds the bar
// at 42 per cent, so each run pictures the same state.
void progressGallery()
{
    VELMProgressWindow panel;
    panel.titleField()->setText("Synchronising with \"Kitchen PC\"");
    panel.stepField()->setText("Sending 1,204 entries (step 2 of 5)");
    panel.progressIndicator()->setRange(0, 100);
    panel.progressIndicator()->setValue(42);
    shoot(&panel, "progress-window");
}

// Pictures a tab view with two pages of unequal height, 150 and 240, in a window that starts 200
// high. The tab view is a plain child without a layout, so its geometry has to be set by hand
// whenever the window's size may have changed.
void tabGallery()
{
    QWidget window;
    window.setWindowTitle("Preferences");
    VELMWindow::attach(&window);
    auto* tabs = new VELMTabView(&window);
    auto* general = new QWidget;
    auto* form = new QFormLayout(general);
    form->addRow("Default account:", new QLineEdit("Checking"));
    form->addRow("Date format:", new QLineEdit("14/03/2026"));
    form->addRow("", new QCheckBox("Enter decimal separator automatically"));
    // The page is given its size before it is handed to the tab view, as nothing else here states
    // how large its content should be.
    general->resize(420, 150);
    auto* sync = new QWidget;
    auto* syncLayout = new QVBoxLayout(sync);
    syncLayout->addWidget(new QCheckBox("Synchronise with devices on this network"));
    syncLayout->addWidget(new QLabel("Devices: Kitchen PC, Phone"));
    syncLayout->addStretch();
    sync->resize(420, 240);
    tabs->addCustomTab(general, "General");
    tabs->addCustomTab(sync, "Synchronisation");
    window.setGeometry(200, 200, 440, 200);
    tabs->setGeometry(window.rect());
    // The window is on screen before the tab view is fitted to its content. The result of the wait
    // is dropped on purpose, so the shot is tried even after a timeout.
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    tabs->resizeToFitContent(false);
    // Takes the window's rectangle a second time, since fitting may have changed a size and no
    // layout would make the tab view follow.
    tabs->setGeometry(window.rect());
    shoot(&window, "tab-view");
}

// Fills the caller's model and returns a table showing it. The table belongs to the parent, but
// setModel() takes no ownership, so the model stays the caller's to keep alive while the table
// uses it.
QTableView* registerTable(QWidget* parent, VELMTableViewDataSource* model)
{
    // Rows and columns are set up before any value goes in, because the values are stored by
    // column title and row number. The 12 must agree with the array below and with the loop over
    // it: a new fixture row means changing all three.
    model->setNumberOfRows(12);
    model->setTableColumns({ "Date", "Description", "Category", "Amount" });
    const char* rows[][4] = {
        { "01/03/2026", "Opening balance", "", "2,400.00" },
        { "02/03/2026", "Grocery Outlet", "Food:Groceries", "-82.40" },
        { "03/03/2026", "City Power & Light", "Utilities:Electric", "-64.12" },
        { "05/03/2026", "Salary March", "Income:Salary", "3,150.00" },
        { "06/03/2026", "Rent", "Housing", "-1,250.00" },
        { "08/03/2026", "Gas station", "Auto:Fuel", "-48.90" },
        { "10/03/2026", "Book shop", "Leisure", "-23.50" },
        { "11/03/2026", "Transfer to Savings", "[Savings]", "-300.00" },
        { "12/03/2026", "Pharmacy", "Health", "-12.75" },
        { "14/03/2026", "Dinner with friends", "Food:Restaurants", "-57.00" },
        { "15/03/2026", "Refund, online order", "Leisure", "19.99" },
        { "16/03/2026", "Phone bill", "Utilities:Phone", "-29.00" },
    };
    // The column title serves as the key: r = 1 and c = 3 store "-82.40" under "Amount" in the
    // second row. Amounts are ready-made text, so nothing is added up or formatted here.
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 4; ++c)
            model->setObjectForKeyRow(QString::fromUtf8(rows[r][c]), model->tableColumns()[c], r);
    auto* table = new VELMTableView(parent);
    table->setModel(model);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setUsesAlternatingRowBackgroundColors(true);
    table->horizontalHeader()->setStretchLastSection(true);
    // Stops before the fourth column: "Amount" is the last section and stretches over whatever
    // width is left. The fitting comes after the values are in, as it goes by the data.
    for (int c = 0; c < 3; ++c)
        VELMNSTableColumnAdditions::sizeToFitData(table, c);
    // Rows count from 0, so this selects "Salary March".
    table->selectRow(3);
    table->setFocus();
    return table;
}

// Makes two pictures of one window: the register with its drawer, then the same window with a
// sheet over it. The second is put together here from two grabs.
void sheetGallery()
{
    // Set before the sheet begins and removed at the end of the function, so the galleries that
    // run later do not find it set.
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, "useCustomSheets");
    QMainWindow window;
    window.setWindowTitle("Household.lwaccounts - Checking");
    VELMWindow::attach(&window);
    VELMTableViewDataSource model;
    // The main window takes ownership of the table; the model remains a local of this function.
    window.setCentralWidget(registerTable(&window, &model));
    auto* drawer = new QKDrawer("Accounts", &window);
    auto* accounts = new QListWidget;
    // The icons are 32 pixels wide, so QIcon scales them down to 20 for the list.
    accounts->setIconSize(QSize(20, 20));
    const std::pair<const char*, QColor> names[] = { { "Checking", QColor(40, 120, 200) },
        { "Savings", QColor(60, 160, 90) }, { "Credit Card", QColor(200, 80, 60) } };
    for (const auto& [name, colour] : names)
        accounts->addItem(new QListWidgetItem(QIcon(QPixmap::fromImage(accountIcon(colour))), QString::fromUtf8(name)));
    drawer->setDrawerContent(accounts);
    window.addDockWidget(Qt::LeftDockWidgetArea, drawer);
    window.setGeometry(150, 150, 820, 420);
    shoot(&window, "register-window");

    auto* sheet = new QWidget;
    sheet->setWindowTitle("New Account");
    auto* form = new QFormLayout(sheet);
    form->addRow("Name:", new QLineEdit("Holiday Savings"));
    form->addRow("Opening balance:", new QLineEdit("0.00"));
    auto* buttons = new QHBoxLayout;
    // The stretch comes first and takes the spare width, which pushes both buttons to the right.
    buttons->addStretch();
    buttons->addWidget(new QPushButton("Cancel"));
    auto* create = new QPushButton("Create");
    create->setDefault(true);
    buttons->addWidget(create);
    // A layout added without a label spans both columns of the form.
    form->addRow(buttons);
    sheet->resize(360, 130);
    VELMWindow::attach(sheet);
    VELMSheetService::beginSheet(sheet, &window);
    // qWait() keeps handling events while it waits, so the sheet can be placed and painted. A
    // plain sleep would hold those events back.
    QTest::qWait(150);
    // The sheet is a window of its own: picture the parent and its sheet together, as the user sees them.
    QImage both = window.grab().toImage();
    {
        // The inner block ends the painter before the image is saved below.
        QPainter painter(&both);
        // Both geometries are in screen coordinates, so their difference is the sheet's place
        // inside the parent's image. With the parent at (150, 150), a sheet at (380, 150) would be
        // drawn at (230, 0).
        const QPoint at = sheet->geometry().topLeft() - window.geometry().topLeft();
        // Draws a faint edge, black at 60 of 255. The rectangle is one pixel larger at the left,
        // right and bottom but not at the top: a sheet of 360 by 130 gets one of 362 by 131. The
        // sheet is painted over it next, so just that rim is left to see.
        painter.fillRect(QRect(at + QPoint(0, 0), sheet->size()).adjusted(-1, 0, 1, 1), QColor(0, 0, 0, 60));
        painter.drawPixmap(at, sheet->grab());
    }
    const QString path = QDir(gallery::outputFolder()).filePath("register-with-sheet.png");
    // The path is printed only when the file was written; otherwise the shared failure count goes
    // up and the run continues.
    if (both.save(path))
        std::printf("%s\n", qPrintable(path));
    else
        ++gallery::failures();
    VELMSheetService::endSheet(sheet);
    LWUserDefaults::standardUserDefaults().removeObjectForKey("useCustomSheets");
}

// Places three views side by side: two outlines over one model and a table without rows. The
// outlines share the data, but each keeps its own expanded rows and its own selection.
void listGallery()
{
    QWidget window;
    window.setWindowTitle("Categories");
    VELMWindow::attach(&window);
    auto* layout = new QHBoxLayout(&window);
    auto* model = new QStandardItemModel(&window);
    model->setHorizontalHeaderLabels({ "Category", "Budget" });
    const std::pair<const char*, std::vector<std::pair<const char*, const char*>>> groups[] = {
        { "Food", { { "Groceries", "400.00" }, { "Restaurants", "120.00" } } },
        { "Housing", { { "Rent", "1,250.00" }, { "Repairs", "80.00" } } },
        { "Utilities", { { "Electric", "70.00" }, { "Phone", "30.00" }, { "Water", "25.00" } } },
    };
    for (const auto& [group, children] : groups) {
        // Each group is a top-level item and its children are rows of two items beneath it. The
        // model owns them all once the group's row is appended.
        auto* parent = new QStandardItem(QString::fromUtf8(group));
        for (const auto& [name, budget] : children)
            parent->appendRow({ new QStandardItem(QString::fromUtf8(name)), new QStandardItem(QString::fromUtf8(budget)) });
        // The group has no budget, so a blank item fills its second column.
        model->appendRow({ parent, new QStandardItem() });
    }
    auto* outline = new VELMOutlineView;
    outline->setModel(model);
    // Expands the rows that exist now, so it has to come after the model is filled and set.
    outline->expandAll();
    outline->setUsesAlternatingRowBackgroundColors(true);
    VELMNSTableColumnAdditions::sizeToFitData(outline, 0);
    // Picks "Rent", the first child of the second group. The Rows flag extends the selection to
    // the budget column.
    outline->selectionModel()->select(model->item(1)->child(0)->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    layout->addWidget(outline);
    auto* capsules = new VELMOutlineView;
    capsules->setModel(model);
    capsules->expandAll();
    // Apart from the selected row, the outlines differ in this: the first has alternating
    // backgrounds, the second a highlight style instead.
    capsules->setHighlightStyle(0x52);
    VELMNSTableColumnAdditions::sizeToFitData(capsules, 0);
    // Picks "Phone", the second child of the third group.
    capsules->selectionModel()->select(model->item(2)->child(1)->index(), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    layout->addWidget(capsules);
    auto* empty = new VELMTableView;
    // No rows but three columns, so the header still has its titles while the body is free for the
    // empty text. The view is the model's parent and deletes it.
    auto* schedules = new QStandardItemModel(0, 3, empty);
    schedules->setHorizontalHeaderLabels({ "Next Date", "Payee", "Amount" });
    empty->setModel(schedules);
    empty->setEmptyString("No Scheduled Transactions");
    layout->addWidget(empty);
    window.resize(900, 300);
    // Only one widget can have the focus, so the second outline's selection is pictured without
    // it.
    outline->setFocus();
    shoot(&window, "lists");
}

// A view-based table in a window: three columns of the given titles, one control a cell made by `control` from
// the cell's text, the last column's fields aligned right.
VELMViewBasedTableView* rowTable(QWidget& window, const QString& title, const QStringList& headers,
    const std::vector<std::array<const char*, 3>>& rows, const std::function<QWidget*(int column, const QString&)>& control)
{
    window.setWindowTitle(title);
    VELMWindow::attach(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* table = new VELMViewBasedTableView;
    // The model is created at its full size because setIndexWidget() needs a valid index for each
    // cell. Its items stay without text: what the reader sees is held by the cell controls alone.
    auto* model = new QStandardItemModel(int(rows.size()), 3, table);
    model->setHorizontalHeaderLabels(headers);
    // Has to come before the controls are placed, since an index widget is accepted only for an
    // index of the view's current model.
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setUsesAlternatingRowBackgroundColors(true);
    for (int row = 0; row < int(rows.size()); ++row) {
        for (int column = 0; column < 3; ++column) {
            const QString text = QString::fromUtf8(rows[row][column]);
            // The callback may return nullptr to ask for the standard text field. Only that field
            // gets the right alignment in the last column; a control made by the callback is used
            // as it comes.
            QWidget* cell = control(column, text);
            if (!cell) {
                auto* field = new QKTableRowViewTextField;
                field->setText(text);
                if (column == 2)
                    field->setAlignment(Qt::AlignRight);
                cell = field;
            }
            // The table takes ownership of the control, so callers reach it later through
            // indexWidget() and must not delete it.
            table->setIndexWidget(model->index(row, column), cell);
        }
    }
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->hide();
    // Adding the table to the layout makes it a child of the window, so the returned pointer is
    // valid only as long as the window lives.
    layout->addWidget(table);
    return table;
}

// A split of a debit: a category combo box, memo and amount fields in each row; the selected row edits its amount.
void rowsGallery()
{
    QWidget window;
    VELMViewBasedTableView* table = rowTable(window, "Split Transaction", { "Category", "Memo", "Amount" },
        { { "Groceries", "Weekly shop", "82.40" }, { "Household", "Light bulbs", "12.99" }, { "Gifts", "Birthday card", "4.50" },
            { "Groceries", "", "" } },
        [](int column, const QString& text) -> QWidget* {
            // Memo and amount are left to rowTable(), which makes plain fields for them.
            if (column != 0)
                return nullptr;
            auto* combo = new QKTableRowViewComboBox;
            // The choices are in place before the text is set, and each category used in the rows
            // is among them.
            combo->setStringItems({ "Gifts", "Groceries", "Household", "Rent" });
            combo->setText(text);
            return combo;
        });
    // The first two columns take 150 and 200 of a window 520 wide; the amount column stretches
    // over the rest.
    table->setColumnWidth(0, 150);
    table->setColumnWidth(1, 200);
    window.resize(520, 200);
    window.show();
    // A timeout is only reported. It does not raise the failure count, and the picture is still
    // taken.
    if (!QTest::qWaitForWindowExposed(&window, 3000))
        std::fprintf(stderr, "view-based-rows: the window did not appear\n");
    // The last row's amount is being typed into.
    const QModelIndex amount = table->model()->index(3, 2);
    // The row is selected first, then its amount field is put into editing, and only then is the
    // text entered, in the order a user would do it.
    table->selectRow(3);
    table->editRowControl(amount);
    // The cast is not checked at run time. It relies on the callback above returning nullptr for
    // column 2, so that the cell holds rowTable()'s text field; another control there would need
    // another cast.
    static_cast<QLineEdit*>(table->indexWidget(amount))->setText("17.25");
    shoot(&window, "view-based-rows");
}

// Writes a picture made outside a window's own grab.
void save(const QImage& image, const QString& name)
{
    // The suffix added here also selects the format: "popover" becomes popover.png and is written
    // as PNG.
    const QString path = QDir(gallery::outputFolder()).filePath(name + ".png");
    if (image.save(path))
        std::printf("%s\n", qPrintable(path));
    else
        ++gallery::failures();
}

// A transfer's lines: memo, a category pop-up and the amount in each row; the second row is selected. Pictured
// active, then with another window in front (the flat grey selection, the row's text in its own colour).
void rowPopUpsGallery()
{
    // Takes two pictures of the same window. Nothing in the table changes between them; only which
    // window is active does.
    QWidget window;
    VELMViewBasedTableView* table = rowTable(window, "Transfer Lines", { "Memo", "Category", "Amount" },
        { { "Weekly shop", "Groceries", "82.40" }, { "Light bulbs", "Household", "12.99" }, { "Birthday card", "Gifts", "4.50" } },
        [](int column, const QString& text) -> QWidget* {
            if (column != 1)
                return nullptr;
            auto* category = new QKTableRowViewPopUpButton;
            category->addItems({ "Gifts", "Groceries", "Household", "Rent" });
            // Selects by text, so the choices have to be added first and must contain the row's
            // category.
            category->setCurrentText(text);
            return category;
        });
    table->setColumnWidth(0, 170);
    table->setColumnWidth(1, 170);
    window.resize(520, 150);
    table->setFocus();
    table->selectRow(1);
    shoot(&window, "row-pop-ups");
    QWidget other;
    other.resize(120, 60);
    // Starts 40 pixels right of and below the window's bottom right corner, clear of the table.
    other.move(window.geometry().bottomRight() + QPoint(40, 40));
    other.show();
    other.activateWindow();
    // Allows the window system up to 2 seconds to move activation. If it does not, a message says
    // so, and the picture is saved all the same and may then show the active look.
    if (!QTest::qWaitForWindowActive(&other, 2000))
        std::fprintf(stderr, "row-pop-ups-inactive: the other window did not come to the front\n");
    QTest::qWait(150);
    // grab() renders the window without bringing it to the front, which keeps the inactive state
    // for the picture.
    save(window.grab().toImage(), "row-pop-ups-inactive");
}

// A register list with a drop landing on a row, one landing between rows, the disabled look, and pop-up cells.
void listAdditionsGallery()
{
    QWidget window;
    window.setWindowTitle("List additions");
    VELMWindow::attach(&window);
    auto* layout = new QHBoxLayout(&window);
    auto* model = new QStandardItemModel(&window);
    model->setHorizontalHeaderLabels({ "Payee", "Category", "Amount" });
    const std::array<std::array<const char*, 3>, 5> rows { {
        { "Corner Grocer", "Groceries", "82.40" },
        { "City Power", "Utilities", "70.00" },
        { "Bookshop", "Gifts", "24.50" },
        { "Landlord", "Rent", "1,250.00" },
        { "Cafe", "Restaurants", "9.80" },
    } };
    for (const auto& row : rows) {
        auto* category = new QStandardItem(QString::fromUtf8(row[1]));
        // Only the category item carries this role, so the mark applies to the middle column
        // alone.
        category->setData(true, VELMPopUpCellRole);
        model->appendRow({ new QStandardItem(QString::fromUtf8(row[0])), category, new QStandardItem(QString::fromUtf8(row[2])) });
    }
    std::array<VELMTableView*, 3> tables {};
    // The loop variable is a reference to the array's slot, so each new table is stored there and
    // can be given its own state after the loop.
    for (VELMTableView*& table : tables) {
        table = new VELMTableView;
        table->setModel(model);
        table->setDragDropMode(QAbstractItemView::DropOnly);
        table->verticalHeader()->hide();
        table->setShowGrid(false);
        table->setColumnWidth(0, 110);
        table->setColumnWidth(1, 110);
        table->horizontalHeader()->setStretchLastSection(true);
        table->selectRow(0);
        layout->addWidget(table);
    }
    using VELMListViewSupport::DropHighlight;
    // Both highlights are set directly, with no drag in progress, which holds them still for the
    // shot. They belong to the views, so the shared model is not touched.
    tables[0]->setDropHighlight({ DropHighlight::OnRow, 2 });
    tables[1]->setDropHighlight({ DropHighlight::BetweenRows, -1, 2, 3, 8 });
    tables[2]->setEnabled(false);
    window.resize(1020, 200);
    tables[0]->setFocus();
    shoot(&window, "list-drops-and-pop-up-cells");
}

// A statement's figures in a popover under the button that opened it.
void popoverGallery()
{
    QWidget window;
    window.setWindowTitle("Reconcile");
    // The returned object is kept because the popover is shown through it further down.
    VELMWindow* kit = VELMWindow::attach(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Statement Info");
    // The alignment keeps the button at its natural size in the corner instead of letting it fill
    // the width.
    layout->addWidget(button, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addStretch();
    window.resize(360, 200);
    // The window is shown before the popover is opened, since the popover is positioned against a
    // button that should already have its place on screen.
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 3000))
        std::fprintf(stderr, "popover: the window did not appear\n");
    auto* popover = new QKPopover(&window);
    auto* figures = new QWidget;
    auto* form = new QFormLayout(figures);
    form->addRow("Deposits:", new QLabel("1,204.50"));
    form->addRow("Debits:", new QLabel("982.10"));
    form->addRow("Entries:", new QLabel("14"));
    popover->setContentView(figures);
    // The rectangle is in the button's own coordinates, so the button is passed along with it.
    kit->showPopover(popover, button->rect(), button, QKPopover::BottomEdge);
    if (!QTest::qWaitForWindowExposed(popover, 3000))
        std::fprintf(stderr, "popover: the popover did not appear\n");
    QTest::qWait(150);
    // The popover is a window of its own: picture it over its window, as the user sees it.
    QImage both = window.grab().toImage();
    {
        QPainter painter(&both);
        // Uses the same screen offset as sheetGallery(). The image is only as large as the window,
        // so any part of the popover reaching past its edge is cut off.
        painter.drawPixmap(popover->geometry().topLeft() - window.geometry().topLeft(), popover->grab());
    }
    save(both, "popover");
    popover->dismiss();
}

// Shows an image view with its default text, one with a picture, and a sheet of shapes drawn
// straight from the kit's path and shading helpers.
void drawingGallery()
{
    QWidget window;
    window.setWindowTitle("Kit drawing");
    VELMWindow::attach(&window)->setBackgroundMode(VELMWindow::Plain);
    auto* layout = new QHBoxLayout(&window);
    auto* well = new VELMImageView;
    well->setFixedSize(120, 120);
    well->setDrawsDefaultImage(true);
    well->setDefaultImageString("Drop a picture");
    layout->addWidget(well);
    auto* filledWell = new VELMImageView;
    filledWell->setFixedSize(120, 120);
    // Enlarges the icon from 32 to 96 pixels, three times its size, which fits the view of 120
    // with room around it.
    filledWell->setImage(accountIcon(QColor(40, 120, 200)).scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(filledWell);

    QImage shapes(360, 120, QImage::Format_ARGB32_Premultiplied);
    shapes.fill(Qt::transparent);
    {
        // The painter has to finish before the image is turned into a pixmap, hence the block.
        QPainter painter(&shapes);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(QKNSBezierPathAdditions::bezierPathWithRoundedRect(QRectF(10, 10, 100, 40), 8), QColor(80, 130, 220));
        // A radius of 20 is half the height of 40, so the short ends become half circles. The
        // shape above has the same size with a radius of 8, for comparison.
        painter.fillPath(QKNSBezierPathAdditions::bezierPathWithRoundedRect(QRectF(10, 60, 100, 40), 20), QColor(220, 120, 60));
        painter.fillPath(QKNSBezierPathAdditions::bezierPathWithSquircle(QRectF(130, 10, 90, 90), 30), QColor(90, 180, 110));
        painter.fillPath(QKNSBezierPathAdditions::bezierPathWithRoundedRect(QRectF(240, 10, 100, 40), 12, 14), QColor(150, 90, 200));
        VELMShading shading;
        shading.startColor = QColor(255, 255, 255);
        shading.endColor = QColor(40, 90, 180);
        // Start and end differ only in y, so the colour runs straight down from white at 60 to
        // blue at 100, the top and bottom of the rectangle shaded below.
        shading.startPoint = QPointF(0, 60);
        shading.endPoint = QPointF(0, 100);
        // The clip gives the shading its round corners. It stays in force until the painter ends,
        // so a shape added after this point would be cut to it as well.
        painter.setClipPath(QKNSBezierPathAdditions::bezierPathWithRoundedRect(QRectF(240, 60, 100, 40), 6));
        shading.drawShading(painter, QRectF(240, 60, 100, 40));
    }
    auto* shapesLabel = new QLabel;
    shapesLabel->setPixmap(QPixmap::fromImage(shapes));
    layout->addWidget(shapesLabel);
    shoot(&window, "drawing");
}

} // namespace

// The galleries run as a callback of gallery::run(), whose result becomes the exit code. They run
// one after another, and each keeps its windows as locals that are gone before the next begins; a
// new gallery is pictured only if it is called here.
int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        alertGallery();
        progressGallery();
        tabGallery();
        sheetGallery();
        listGallery();
        rowsGallery();
        rowPopUpsGallery();
        listAdditionsGallery();
        popoverGallery();
        drawingGallery();
    });
}
