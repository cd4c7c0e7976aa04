// Windows that come back as the person goes on, under a window manager: a panel or window that closes and opens again
// shows where it was, not a title bar's height lower each time, so what the person clicks stays under the pointer.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The shown window with this title.
QWidget* shownWindow(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    return nullptr;
}

// Where the window with this title shows its content on the screen, once the window manager has placed it and it
// stands still (the same for a third of a second). The content's place is read rather than the frame's: the frame
// of a window shown again is known to the program only once the window manager tells it again.
QRect settledPlace(Journey& j, const QString& title)
{
    j.waitForWindow(title);
    const auto place = [&j, title] {
        return j.gui([title] {
            const QWidget* window = shownWindow(title);
            return window ? window->geometry() : QRect();
        });
    };
    QRect before;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        QThread::msleep(300);
        const QRect now = place();
        if (now.isValid() && now == before)
            return now;
        before = now;
        if (clock.elapsed() > Journey::waitMilliseconds()) {
            ADD_FAILURE() << "\"" << title.toStdString() << "\" never stood still";
            return now;
        }
    }
}

// A statement the reader takes as it is, with nothing to say of it before the preview.
const QByteArray statementOFX = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\n"
                                "CHARSET:1252\nCOMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
                                "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                                "<STMTRS><CURDEF>USD<BANKACCTFROM><BANKID>1<ACCTID>555<ACCTTYPE>CHECKING</BANKACCTFROM>\n"
                                "<BANKTRANLIST><DTSTART>20230201<DTEND>20230228\n"
                                "<STMTTRN><TRNTYPE>DEBIT<DTPOSTED>20230202<TRNAMT>-61.25<FITID>F1<NAME>Power Company\n"
                                "</STMTTRN>\n"
                                "</BANKTRANLIST><LEDGERBAL><BALAMT>1138.75<DTASOF>20230228</LEDGERBAL>"
                                "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

} // namespace

// Move To... answered with the folder the document is in says so and shows the panel again: where it was, each time.
TEST(ReopenedPlaceJourney, TheMoveToPanelComesBackWhereItWas)
{
    Journey j;
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString already
        = QStringLiteral("The document \"Household\" is already in the folder \"%1\".").arg(j.documents());
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "File", "Move To..." });
        const QRect first = settledPlace(j, "Move To...");
        for (int time = 1; time <= 3; ++time) {
            SCOPED_TRACE(time);
            j.press(Qt::Key_A, Qt::ControlModifier);
            choosePath(j, "Move To...", household);
            j.waitForWindow(already);
            j.press(Qt::Key_Return);
            EXPECT_EQ(settledPlace(j, "Move To..."), first);
        }
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose("Move To...");
    });
}

// The OFX options, shown again by the preview's Go Back, come back where they were, each time.
TEST(ReopenedPlaceJourney, TheOFXOptionsComeBackWhereTheyWere)
{
    Journey j;
    const QString statement = writeDownload(j, QStringLiteral("february.ofx"), statementOFX);
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount");
        openImport(j, "OFX File...", statement, "OFX Import Options");
        const QRect first = settledPlace(j, "OFX Import Options");
        for (int time = 1; time <= 3; ++time) {
            SCOPED_TRACE(time);
            j.button("OK");
            j.waitForWindow("Importing From:  february.ofx");
            j.button("Go Back");
            EXPECT_EQ(settledPlace(j, "OFX Import Options"), first);
        }
        j.button("Cancel");
        j.waitForWindowToClose("OFX Import Options");
    });
}
