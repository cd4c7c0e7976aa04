// What the category and currency pages tell the person: the refusals of a category name, and the window that asks
// for a new base currency.

#include "interface/views/QKNSAttributedStringAdditions.h"
#include "platform/LWBundle.h"
#include "preferences/sheets/LGRCurrenciesPage.h"
#include "preferences/sheets/LGRDocumentEditsPages.h"
#include "preferences/sheets/LGRSheetAlert.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QStyle>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(DocumentEditsPagesTest, CategoryNameRefusalsSayWhy)
{
    using Problem = LGRDocumentEdits::NameProblem;
    const struct {
        Problem problem;
        QString statement;
        QString message;
    } cases[] = {
        { Problem::Blank, QStringLiteral("Category names can't be blank."),
            QStringLiteral("Enter a non-blank name to describe the Category.") },
        { Problem::Reserved, QStringLiteral("The ':' character is reserved and can't be used in Category names."),
            QStringLiteral("':' is used to separate Category names in other parts of %1.  Use a different character, "
                           "such as '-' or '_'.")
                .arg(LWBundle::bundleName()) },
        { Problem::Duplicate, QStringLiteral("Another Category is already named \"Utilities\"."),
            QStringLiteral("Please enter another name for this Category.") },
    };
    QList<LGRSheetAlert::Alert> shown;
    LGRSheetAlert::setRunner([&shown](const LGRSheetAlert::Alert& alert) {
        shown.append(alert);
        return 0;
    });
    for (const auto& c : cases) {
        shown.clear();
        LGRDocumentEditsPages::categoryNameRefused(c.problem, QStringLiteral("Utilities"));
        ASSERT_EQ(shown.size(), 1) << c.statement.toStdString();
        EXPECT_EQ(shown.first().statement, c.statement);
        EXPECT_EQ(shown.first().message, c.message);
    }
    LGRSheetAlert::setRunner({});
}

// The window is at least as wide as its title in the bold title-bar font, with room beside it for a title bar's
// icon and three buttons, so a window manager shows the title whole.
TEST(DocumentEditsPagesTest, TheNewBaseCurrencyWindowShowsItsWholeTitle)
{
    LGRDocumentEdits edits;
    LGRCurrenciesPage page(edits);
    page.show();
    QString title;
    int width = 0;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        answer.stop();
        title = window->windowTitle();
        width = window->width();
        window->reject();
    });
    answer.start();
    EXPECT_EQ(page.chooseNewBase({ QStringLiteral("EUR"), QStringLiteral("GBP") }), -1);
    EXPECT_EQ(title, QStringLiteral("Remove Base Currency"));
    QFont bold = QKNSFontAdditions::titleBarFontOfSize(0);
    bold.setBold(true);
    const int buttons = 4 * QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + buttons);
}

} // namespace
