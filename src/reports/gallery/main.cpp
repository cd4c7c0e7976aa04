// The reports as people see them: each report style on a generated document, a printed page, the quick filter
// field and the filter editor's pieces.

#include "bench/BenchSummaryDocument.h"
#include "foundation/QKLog.h"
#include "interface/views/gallery/GalleryShots.h"
#include "model/recurring/LGRAccountSummary.h"
#include "platform/LWClock.h"
#include "reports/LGRAccountSummaryView.h"
#include "reports/LGRQuickFilterField.h"

#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

void shootReport(benchdocument::SummaryDocument& fixture, const QString& name,
    const std::function<void(LGRAccountSummary&)>& options)
{
    auto summary = fixture.summary->copy();
    summary->setAccounts(fixture.summary->accounts());
    summary->setEntries(fixture.summary->entries());
    summary->setName(QStringLiteral("Household Budget"));
    summary->setShowStyle(1);
    summary->setGroupEntriesStyle(0);
    options(*summary);
    QScrollArea area;
    area.resize(720, 560);
    auto* view = new LGRAccountSummaryView;
    area.setWidget(view);
    view->setDocument(&fixture.document);
    view->setSummary(summary);
    view->setFrameSize(QSize(700, 560));
    area.show();
    view->reloadData();
    gallery::shoot(&area, name);
}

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
    const auto copy = view.makePrintCopy(540);
    // US Letter with half-inch margins, drawn at twice the points.
    QImage page(612 * 2, 792 * 2, QImage::Format_ARGB32_Premultiplied);
    page.setDevicePixelRatio(2);
    page.fill(Qt::white);
    {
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
    layout->addWidget(field);
    gallery::shoot(&window, QStringLiteral("reports-quick-filter-field"));
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        QKLogSetSink([](const QString&) {});
        LWClock::setFixedNow(QDateTime(QDate(2026, 6, 1), QTime(10, 0)));
        benchdocument::SummaryDocument fixture(benchdocument::Shape { 600, 4, 1 });
        shootReport(fixture, QStringLiteral("reports-account"), [&](LGRAccountSummary& s) {
            s.setAccounts({ fixture.summary->accounts().first() });
            s.setEntries(fixture.summary->accounts().first()->entries());
        });
        shootReport(fixture, QStringLiteral("reports-all-accounts"), [](LGRAccountSummary& s) { s.setShowStyle(0); });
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
        shootReport(fixture, QStringLiteral("reports-grouped"), [](LGRAccountSummary& s) { s.setGroupEntriesStyle(5); });
        shootReport(fixture, QStringLiteral("reports-filtered"), [](LGRAccountSummary& s) {
            s.setFilter(true);
            s.setFilterType(0);
            s.setFilterData(QStringLiteral("1"));
        });
        shootPrintedPage(fixture);
        shootQuickFilter();
    });
}
