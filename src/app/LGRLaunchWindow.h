#pragma once

#include "interface/views/VELMImageAndTextCell.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QWidget>
#include <optional>

class LGRRecentDocuments;
class QLabel;
class QListWidget;
class QMenuBar;
class QPushButton;

// A recent document's row: the document's picture in its box, and beside it its name in bold above two smaller grey
// lines, its folder (a long one loses its beginning) and when it was last opened. The row's three lines are its
// Qt::UserRole list; its display text (all three, one a line) is what screen readers and searches meet.
class LGRRecentDocumentCell : public VELMImageAndTextCell {
    Q_OBJECT
public:
    using VELMImageAndTextCell::VELMImageAndTextCell;

    struct Line {
        QString text; // as drawn: elided to the room there is
        QFont font;
        QColor color;
        QRect rect;
    };
    // The lines of a row as the cell draws them in the option's rectangle.
    QList<Line> lines(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The height three lines need in the list's font, and at least the picture's box.
    int rowHeight(const QFont& font) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The window shown whenever no document is open: the application's painted card (background, a light panel on the
// right, the icon and the name) offering New, Open, Get Help, Quit and the recent documents, under the application's
// menu bar. Return or a double
// click opens the selected row. Frameless, with its own rounded outline and drop shadow.
class LGRLaunchWindow : public QWidget {
    Q_OBJECT
public:
    explicit LGRLaunchWindow(LGRRecentDocuments& recentDocuments, QWidget* parent = nullptr);

    // The size of the card, without the shadow margin around it.
    static constexpr int cardWidth = 740;
    static constexpr int cardHeight = 440;
    static constexpr int panelWidth = 296;
    static constexpr int shadowMargin = 28;
    // The side of the square box each recent document's picture is fitted into.
    static constexpr int documentPictureSide = 48;

    // Reloads the table, selects the first row when there is one and gives it the keyboard focus.
    void reload();
    // The application's menus, along the top of the card: with no document open they are reached from here.
    void setMenuBar(QMenuBar* bar);
    QMenuBar* menuBar() const { return m_menuBar; }
    QListWidget* recentDocumentsTable() const { return m_table; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* helpButton() const { return m_helpButton; }
    QPushButton* quitButton() const { return m_quitButton; }
    // The three lines a record is shown with: name, folder (home as "~"), "Last Opened:  <date>" or "--".
    static QStringList rowLines(const QString& path, const std::optional<double>& lastOpened);

Q_SIGNALS:
    void newRequested();
    void openRequested();
    void helpRequested();
    void quitRequested();
    // The row to open; with reveal, the user asked to be shown the document instead (Ctrl held).
    void recentDocumentRequested(int row, bool reveal);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A changed locale shows at once in the dates of the list.
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void openSelectedRow();
    // The card with its outline and shadow, for the window active or not, at the pixel ratio.
    QImage drawnBackdrop(bool active, qreal ratio) const;

    LGRRecentDocuments& m_recentDocuments;
    QListWidget* m_table;
    QLabel* m_emptyLabel;
    QLabel* m_version;
    QPushButton* m_newButton;
    QPushButton* m_openButton;
    QPushButton* m_helpButton;
    QPushButton* m_quitButton;
    QMenuBar* m_menuBar = nullptr;
    QPoint m_dragOffset;
    // The backdrop drawn for the window inactive and active, kept for the paints after.
    QImage m_backdrops[2];
};
