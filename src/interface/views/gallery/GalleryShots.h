// Shared by every gallery program: each shows its windows with fixture data and writes a picture of each, so a person
// can look at what the tests only measure. A gallery program is named lw_gallery_<area>, takes the output folder as its
// one argument, and `make screenshots` runs every one of them.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <functional>

namespace gallery {

inline QString& outputFolder()
{
    static QString folder;
    return folder;
}

inline int& failures()
{
    static int count = 0;
    return count;
}

// Shows the window, lets it settle and writes it as <name>.png; the picture includes the window's children only
// (the window system's frame is not ours).
inline void shoot(QWidget* window, const QString& name)
{
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window, 3000)) {
        std::fprintf(stderr, "%s: the window did not appear\n", qPrintable(name));
        ++failures();
        return;
    }
    QTest::qWait(150);
    const QString path = QDir(outputFolder()).filePath(name + ".png");
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "%s: could not write %s\n", qPrintable(name), qPrintable(path));
        ++failures();
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Runs a gallery program: sets up the application away from the user's own settings, then each page in turn.
inline int run(int argc, char** argv, const std::function<void()>& pages)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Ledgerwick");
    QApplication::setFont(QFont("Liberation Sans", 10));
    outputFolder() = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath() + "/screenshots";
    if (!QDir().mkpath(outputFolder())) {
        std::fprintf(stderr, "cannot make %s\n", qPrintable(outputFolder()));
        return 1;
    }
    pages();
    return failures() == 0 ? 0 : 1;
}

} // namespace gallery
