#pragma once

#include <QDockWidget>
#include <QPointer>

// The register's side drawer: a dock widget whose content cannot be clicked while its window shows a sheet (an
// overlay swallows the clicks), framed by a rounded panel whose corners are rounded on its outer edge and whose
// colours follow the window's key state.
class QKDrawerFrameView : public QWidget {
    Q_OBJECT
public:
    enum Edge { Left = 0, Bottom = 1, Right = 2, Top = 3 };
    explicit QKDrawerFrameView(QWidget* parent = nullptr);

    int edge() const { return frameEdge; }
    void setEdge(int edge);
    // The fill and border of the panel for the window's key state.
    QColor backgroundColor() const;
    QColor borderColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int frameEdge = Right;
};

class QKDrawer : public QDockWidget {
    Q_OBJECT
public:
    explicit QKDrawer(const QString& title, QWidget* parent = nullptr);

    // The content of the drawer, inside the frame.
    void setDrawerContent(QWidget* content);
    QKDrawerFrameView* frameView() const { return frame; }
    // Whether the overlay covers the content (the window shows a sheet).
    bool isCovered() const;
    // Called when the window's sheet begins or ends (the kit's window does so through its sheet service).
    void updateForSheet();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QKDrawerFrameView* frame;
    QWidget* overlay;
};
