#pragma once

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;
class QPushButton;
class QKRestrictedTextBrowser;

// The About window: the application's icon, name, tag line, a free data line, the version and the copyright, with a
// button to the maker's web site.
class QKAboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit QKAboutWindow(QWidget* parent = nullptr);
    static QKAboutWindow* sharedAboutWindow();

    void setIcon(const QImage& image);
    void setNameFieldStringValue(const QString& text);
    void setTagLineFieldStringValue(const QString& text);
    void setDataFieldStringValue(const QString& text);
    void show();
    // What the About command shows: the application icon and name and the tag line.
    static void showAboutWindow();

    QLabel* versionField() const { return m_version; }
    QLabel* tagLineField() const { return m_tagLine; }
    void visitButton();

private:
    QLabel* m_icon;
    QLabel* m_name;
    QLabel* m_tagLine;
    QLabel* m_data;
    QLabel* m_version;
    QLabel* m_copyright;
};

// The What's New window: the page "whatsnew/index.html" of the application's resources, shown with the files of its
// folder and nothing else; its web links open in the user's browser.
class QKWhatsNewController : public QDialog {
    Q_OBJECT
public:
    explicit QKWhatsNewController(QWidget* parent = nullptr);
    static QKWhatsNewController* sharedWhatsNewController();
    // Loads the page again and brings the window to the front.
    void showWhatsNew();
    QKRestrictedTextBrowser* webView() const { return m_view; }
    QPushButton* closeButton() const { return m_close; }

private:
    QKRestrictedTextBrowser* m_view;
    // Without a window manager's title bar the window has to offer its own way out; Return and Escape press it.
    QPushButton* m_close;
};
