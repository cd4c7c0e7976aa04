// Windows that come back as the person goes on, under a window manager: a panel or window that closes and opens again
// shows where it was, not a title bar's height lower each time, so what the person clicks stays under the pointer.

#include "journeys/JourneySteps.h"

#include <QApplication>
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

// The frame of the window with this title (title bar and borders included) once the window manager has framed it and
// it stands still.
QRect settledFrame(Journey& j, const QString& title)
{
    j.waitForWindow(title);
    QRect frame;
    j.waitUntil(
        [&] {
            const QWidget* window = shownWindow(title);
            if (!window)
                return false;
            const QRect now = window->frameGeometry();
            const bool still = now == frame && now != window->geometry();
            frame = now;
            return still;
        },
        "\"" + title + "\" to stand still, framed by the window manager");
    // Asked again a moment later: a window manager may still move what it has just framed.
    QThread::msleep(300);
    return j.gui([title] {
        const QWidget* window = shownWindow(title);
        return window ? window->frameGeometry() : QRect();
    });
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
        const QRect first = settledFrame(j, "Move To...");
        for (int time = 1; time <= 3; ++time) {
            SCOPED_TRACE(time);
            j.press(Qt::Key_A, Qt::ControlModifier);
            choosePath(j, "Move To...", household);
            j.waitForWindow(already);
            j.press(Qt::Key_Return);
            EXPECT_EQ(settledFrame(j, "Move To..."), first);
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
        const QRect first = settledFrame(j, "OFX Import Options");
        for (int time = 1; time <= 3; ++time) {
            SCOPED_TRACE(time);
            j.button("OK");
            j.waitForWindow("Importing From:  february.ofx");
            j.button("Go Back");
            EXPECT_EQ(settledFrame(j, "OFX Import Options"), first);
        }
        j.button("Cancel");
        j.waitForWindowToClose("OFX Import Options");
    });
}
