// The floor of a launch: a Qt Widgets program that shows one empty window and ends once the window is painted. Like
// the program, it writes one byte to the descriptor LEDGERWICK_PAINTED_FD names at that moment.

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <unistd.h>
#include <utility>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (std::exchange(m_painted, true))
            return;
        bool ok = false;
        const int descriptor = qEnvironmentVariableIntValue("LEDGERWICK_PAINTED_FD", &ok);
        if (ok && descriptor >= 0) {
            const char painted = 'p';
            if (::write(descriptor, &painted, 1) == 1)
                ::close(descriptor);
        }
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    }

private:
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    EmptyWindow window;
    window.resize(1000, 700);
    window.show();
    return application.exec();
}
