// The reports as people see them: each report style on a generated document, a printed page, the quick filter
// field, the options sheet, the summaries tabs and the filter editor.

#include "bench/BenchSummaryDocument.h"
#include "foundation/QKLog.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/recurring/LGRAccountSummary.h"
#include "platform/LWClock.h"
#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "reports/LGRAccountSummaryOptionsController.h"
#include "reports/LGRAccountSummaryView.h"
#include "reports/LGRFilterView.h"
#include "reports/LGRQuickFilterField.h"
#include "reports/LGRSummariesTab.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Each shot works on its own copy of the fixture's summary, so the options one report sets do not
// carry over to the next. The name becomes the name of the shot.
void shootReport(benchdocument::SummaryDocument& fixture, const QString& name,
    const std::function<void(LGRAccountSummary&)>& options)
{
    auto summary = fixture.summary->copy();
    summary->setAccounts(fixture.summary->accounts());
    summary->setEntries(fixture.summary->entries());
    summary->setName(QStringLiteral("Household Budget"));
    summary->setShowStyle(1);
    summary->setGroupEntriesStyle(0);
    // The callback runs after the defaults and before the view gets the summary, so it can replace
    // any of them: the all-accounts report turns show style 1 back to 0, and the single-account
    // report narrows the accounts and entries set above.
    options(*summary);
    QScrollArea area;
    area.resize(720, 560);
    auto* view = new LGRAccountSummaryView;
    // The scroll area takes ownership of the view and deletes it when it goes out of scope here,
    // so the view needs no delete of its own.
    area.setWidget(view);
    view->setDocument(&fixture.document);
    view->setSummary(summary);
    view->setFrameSize(QSize(700, 560));
    area.show();
    view->reloadData();
    gallery::shoot(&area, name);
}

// Draws one page straight into an image instead of grabbing a widget, so this function does its
// own saving and failure counting. The report covers the first account only.
void shootPrintedPage(benchdocument::SummaryDocument& fixture)
{
    auto summary = fixture.summary->copy();
    summary->setAccounts({ fixture.summary->accounts().first() });
    summary->setEntries(fixture.summary->accounts().first()->entries());
    summary->setName(QStringLiteral("Budget"));
    summary->setShowStyle(1);
    LGRAccountSummaryView view;
    view.setDocument(&fixture.document);
    view.setSummary(summary);
    // 540 is the width left between the margins: 612 - 36 - 36. It has to change together with the
    // page size and margins passed to drawPrintPage below.
    const auto copy = view.makePrintCopy(540);
    // US Letter with half-inch margins, drawn at twice the points.
    QImage page(612 * 2, 792 * 2, QImage::Format_ARGB32_Premultiplied);
    // With a ratio of 2 the painter works in points while the image holds 1224 x 1584 pixels, so
    // the 612 x 792 page size below fills it exactly.
    page.setDevicePixelRatio(2);
    // A new QImage has uninitialised pixels, so whatever the page leaves undrawn would be noise
    // without this fill.
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved.
        QPainter painter(&page);
        painter.setRenderHint(QPainter::Antialiasing);
        copy->drawPrintPage(painter, 1, QSizeF(612, 792), QMarginsF(36, 36, 36, 36), 1.0);
    }
    const QString path = QDir(gallery::outputFolder()).filePath(QStringLiteral("reports-printed-page-1.png"));
    if (!page.save(path))
        ++gallery::failures();
    else
        std::printf("%s\n", qPrintable(path));
}

void shootQuickFilter()
{
    QWidget window;
    window.resize(320, 60);
    auto* layout = new QVBoxLayout(&window);
    auto* field = new LGRQuickFilterField;
    field->setPlaceholderText(QStringLiteral("Search"));
    field->setText(QStringLiteral("groceries"));
    // Adding the field to the layout makes the window its parent, which then deletes it.
    layout->addWidget(field);
    gallery::shoot(&window, QStringLiteral("reports-quick-filter-field"));
}

void shootOptionsSheet(benchdocument::SummaryDocument& fixture)
{
    LGRAccountSummaryOptionsController sheet;
    auto summary = fixture.summary->copy();
    summary->setAccounts(fixture.summary->accounts());
    summary->setName(QStringLiteral("Household Budget"));
    summary->setShowStyle(1);
    summary->setGroupEntriesStyle(5);
    summary->setFilter(true);
    summary->setFilterType(2);
    summary->setFilterData(QStringLiteral("groceries"));
    sheet.setAccountSummary(summary);
    sheet.runModalForWindow(nullptr);
    gallery::shoot(&sheet, QStringLiteral("reports-options-sheet"));
}

// Answers the tab's questions about what is open. Both pointers are borrowed: the fixture's
// document must outlive the host, and a null account goes with the all-accounts mode.
struct TabHost : LGRSummariesTabHost {
    LGRAccountsDocument* doc = nullptr;
    LGRAccount* account = nullptr;
    LGRAccountsDocument* document() override { return doc; }
    LGRAccount* currentAccount() override { return account; }
};

// Unlike the report shots, this one may change the fixture's document itself, adding summaries and
// selecting one where there are none. Shots run after it see those changes.
void shootTabs(benchdocument::SummaryDocument& fixture)
{
    for (auto mode : { LGRSummariesTab::AccountTab, LGRSummariesTab::AllAccountsTab }) {
        TabHost host;
        host.doc = &fixture.document;
        // The document needs at least one account, since first() on an empty list is undefined.
        // From here on, a null account tells the two modes apart.
        host.account = mode == LGRSummariesTab::AccountTab ? fixture.document.accounts().first().get() : nullptr;
        if (host.account && host.account->summaries().isEmpty()) {
            auto summary = LGRAccountSummary::accountSummary();
            summary->setName(QStringLiteral("Budget"));
            summary->setIdee(fixture.document.nextIdee());
            host.account->addSummary(summary);
            host.account->setSelectedSummary(summary);
        }
        if (!host.account && fixture.document.summaries().isEmpty())
            fixture.document.summaries() = fixture.document.defaultSummaries();
        // An existing selection is kept. The empty check guards first() in case the default
        // summaries gave nothing.
        if (!host.account && !fixture.document.selectedSummary() && !fixture.document.summaries().isEmpty())
            fixture.document.selectSummary(fixture.document.summaries().first());
        // Declared after the host it refers to, so it is destroyed first.
        LGRSummariesTab tab(mode, host);
        tab.resize(1000, 620);
        tab.show();
        tab.enter();
        gallery::shoot(&tab, mode == LGRSummariesTab::AccountTab ? QStringLiteral("reports-summaries-tab")
                                                                  : QStringLiteral("reports-all-accounts-summaries-tab"));
    }
}

void shootFilterEditor()
{
    auto filter = LGRFilter::filter();
    filter->setName(QStringLiteral("Every value control"));
    auto first = std::make_shared<LGRFilterConditionGroup>();
    first->addCondition(std::make_shared<LGRFilterCondition>(0, 6, 1, QStringLiteral("groceries")));
    first->addCondition(std::make_shared<LGRFilterCondition>(11, 4, 1, QStringLiteral("1,234.50")));
    first->addCondition(std::make_shared<LGRFilterCondition>(10, 3, 1, QStringLiteral("1000")));
    first->addCondition(std::make_shared<LGRFilterCondition>(90, 130, 0, QString()));
    auto second = std::make_shared<LGRFilterConditionGroup>();
    second->addCondition(std::make_shared<LGRFilterCondition>(1, 1, 1, QStringLiteral("20260601")));
    second->addCondition(std::make_shared<LGRFilterCondition>(1, 40, 1, QStringLiteral("3")));
    second->addCondition(std::make_shared<LGRFilterCondition>(70, 45, 1, QString()));
    second->addCondition(std::make_shared<LGRFilterCondition>(80, 44, 0, QString()));
    // The comma here parts two values held in one string, whereas in the amount 1,234.50 above it
    // only groups digits.
    second->addCondition(std::make_shared<LGRFilterCondition>(1, 70, 1, QStringLiteral("20260101,20260331")));
    second->addCondition(std::make_shared<LGRFilterCondition>(1, 23, 1, QString()));
    filter->addConditionGroup(first);
    filter->addConditionGroup(second);
    QWidget sheet;
    // The sheet is the view's parent and deletes it, so the view is never freed here.
    auto* view = new LGRFilterView(filter, &sheet);
    view->move(10, 10);
    // The sheet is fitted to the size the view has after construction: 10 pixels of offset plus 10
    // on the far side, so a view 400 wide gives a sheet 420 wide.
    sheet.resize(view->width() + 20, view->height() + 20);
    gallery::shoot(&sheet, QStringLiteral("reports-filter-editor"));
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        QKLogSetSink([](const QString&) {});
        // Fixed before the fixture is built, so that whatever asks LWClock for the time gets the
        // same moment on every run and the pictures stay comparable.
        LWClock::setFixedNow(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
        // One fixture serves all the shots, so their order matters wherever a shot changes the
        // document.
        benchdocument::SummaryDocument fixture(benchdocument::Shape { 600, 4, 1 });
        shootReport(fixture, QStringLiteral("reports-account"), [&](LGRAccountSummary& s) {
            s.setAccounts({ fixture.summary->accounts().first() });
            s.setEntries(fixture.summary->accounts().first()->entries());
        });
        shootReport(fixture, QStringLiteral("reports-all-accounts"), [](LGRAccountSummary& s) { s.setShowStyle(0); });
        // This shot and the extended one below use the same options except for the last flag,
        // false here and true there; keep the rest in step so the pictures differ by that alone.
        shootReport(fixture, QStringLiteral("reports-categories-flat"), [](LGRAccountSummary& s) {
            s.setShowStyle(0);
            s.setSubtotalDescriptions(false);
            s.setSubtotalTypes(false);
            s.setSubtotalToFroms(false);
            s.setSubtotalPeriodStyle(4);
            s.setParentCategorySubtotalsIncludeSubcategorySubtotals(false);
        });
        shootReport(fixture, QStringLiteral("reports-categories-extended"), [](LGRAccountSummary& s) {
            s.setShowStyle(0);
            s.setSubtotalDescriptions(false);
            s.setSubtotalTypes(false);
            s.setSubtotalToFroms(false);
            s.setSubtotalPeriodStyle(4);
            s.setParentCategorySubtotalsIncludeSubcategorySubtotals(true);
        });
        // Show style 1 and the full accounts and entries stay as shootReport set them; only the
        // grouping changes, from 0 to 5.
        shootReport(fixture, QStringLiteral("reports-grouped"), [](LGRAccountSummary& s) { s.setGroupEntriesStyle(5); });
        shootReport(fixture, QStringLiteral("reports-filtered"), [](LGRAccountSummary& s) {
            s.setFilter(true);
            s.setFilterType(0);
            s.setFilterData(QStringLiteral("1"));
        });
        shootPrintedPage(fixture);
        shootQuickFilter();
        shootOptionsSheet(fixture);
        shootTabs(fixture);
        shootFilterEditor();
    });
}
