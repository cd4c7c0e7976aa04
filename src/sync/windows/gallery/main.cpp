// The sync's windows with fixture computers: the device window with and without computers, the passcode sheet and
// the progress window while a document is sent.

#include "interface/views/gallery/GalleryShots.h"
#include "sync/LGRSyncDevices.h"
#include "sync/LGRSyncServer.h"
#include "sync/windows/LGRSyncProgress.h"
#include "sync/windows/LGRSyncServerBrowser.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QBuffer>

namespace {

// Port, sync version and application name are the same for each computer. The entries differ in
// name, host, address, data version and document, which is what the rows are meant to vary.
LGRSyncDiscovery::Service computer(const QString& name, const QString& host, const QString& address,
    const QByteArray& dataVersion, const QByteArray& documentID)
{
    LGRSyncDiscovery::Service service;
    service.name = name;
    service.hostName = host;
    service.address = address;
    service.port = 52100;
    service.txt = { { "dataVersion", dataVersion }, { "syncVersion", "2" }, { "documentID", documentID },
        { "appName", "Ledgerwick" } };
    return service;
}

// Another computer's picture: the shipped one tinted, so the rows differ.
QByteArray tinted(const QColor& color)
{
    // The format with an alpha channel keeps the picture's transparent parts. SourceAtop then
    // colours the rectangle just where the picture already has pixels, so its outline stays as it
    // was.
    QImage image = QImage::fromData(LGRSyncDevices::shippedComputerIcon()).convertToFormat(QImage::Format_ARGB32);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(QRect(5, 6, 22, 14), color);
    // The painter has to let go of the image before it is saved.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        {
            // Declared before the browser in each block, so it outlives the window that points to
            // it.
            LGRSyncDevices devices;
            devices.setDataVersion(28);
            LGRSyncServerBrowser empty(&devices);
            empty.setPasscode(QStringLiteral("04817"));
            gallery::shoot(&empty, QStringLiteral("sync_browser_waiting"));
        }
        {
            LGRSyncDevices devices;
            devices.setDataVersion(28);
            // Added before the browser is made, whose constructor fills the rows. The first two
            // computers carry this computer's data version, 28, and the third carries 26, so the
            // shot has a differing one. The third is also given no picture.
            devices.addService(computer("studio-desktop", "studio-desktop.local.", "192.168.1.20", "28", "DOC-1"));
            devices.addService(computer("kitchen-laptop", "kitchen-laptop.local.", "192.168.1.31", "28", "DOC-2"));
            devices.addService(computer("old-netbook", "old-netbook.local.", "192.168.1.44", "26", "DOC-1"));
            devices.setIconForAddress("192.168.1.20", LGRSyncDevices::shippedComputerIcon());
            devices.setIconForAddress("192.168.1.31", tinted(QColor(230, 150, 60)));
            LGRSyncServerBrowser browser(&devices);
            browser.setPasscode(QStringLiteral("04817"));
            // Selecting a row runs syncInterface(), so the Sync button is shot in the state that
            // fits the first computer.
            browser.list()->setCurrentRow(0);
            gallery::shoot(&browser, QStringLiteral("sync_browser_devices"));

            LGRSyncPasscodeSheet sheet(QStringLiteral("studio-desktop"));
            // Three digits of five, so the shot shows a partly filled field with Sync still
            // disabled.
            sheet.passcodeField()->setText(QStringLiteral("318"));
            gallery::shoot(&sheet, QStringLiteral("sync_passcode_sheet"));
        }
        {
            LGRSyncProgress progress;
            progress.setPeerName(QStringLiteral("studio-desktop"));
            // This state comes first because the sending state has no title of its own, and the
            // window would otherwise keep its starting title. The next call changes the bar to
            // 0..1000, and 0.4 then puts it at 400.
            progress.update(LGRSyncServer::SendingActualDataRequestState, -1);
            progress.update(LGRSyncServer::SendingActualDataState, -1);
            progress.update(LGRSyncServer::SendingActualDataState, 0.4f);
            progress.window()->setWindowModality(Qt::NonModal);
            // Shot before close(), after which window() returns null.
            gallery::shoot(progress.window(), QStringLiteral("sync_progress_sending"));
            progress.close();
        }
    });
}
