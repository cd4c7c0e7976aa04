#include "reports/core/LGRAccountSummaryReport.h"

#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRAccountSummaryComputation.h"

#include <QEventLoop>
#include <QLocale>
#include <QThread>

void LGRAccountSummaryReport::refreshDateFormat()
{
    m_dateFormat = QLocale::system().dateFormat(QLocale::ShortFormat);
}

void LGRAccountSummaryReport::refresh()
{
    if (!m_summary)
        return;
    const std::shared_ptr<LGRAccountSummary> summary = m_summary;
    refreshDateFormat();
    m_summaryData = LGRAccountSummaryRows::rowsForSummaryData(*summary, summary->summary(), m_document);
}

void LGRAccountSummaryReport::reloadData(const ReloadProgress& progress)
{
    if (m_reloading) {
        // A timer asked again while the worker runs: the rows it wants are computed once this reload is done.
        m_reloadAgain = true;
        return;
    }
    m_reloading = true;
    if (progress.begin)
        progress.begin();
    do {
        m_reloadAgain = false;
        // Held for the whole reload: the summary may leave its list while the wait runs timers.
        const std::shared_ptr<LGRAccountSummary> summary = m_summary;
        if (!summary)
            break;
        refreshDateFormat();
        auto computation = std::make_unique<LGRAccountSummaryComputation>(*summary);
        QEventLoop wait;
        QThread* worker = QThread::create([&computation] { computation->run(); });
        QObject::connect(worker, &QThread::finished, &wait, &QEventLoop::quit, Qt::QueuedConnection);
        worker->start();
        wait.exec(QEventLoop::ExcludeUserInputEvents);
        worker->wait();
        delete worker;
        const std::shared_ptr<LGRAccountSummaryData> data = computation->finish(*summary);
        m_summaryData = LGRAccountSummaryRows::rowsForSummaryData(*summary, data, m_document);
    } while (m_reloadAgain);
    if (progress.end)
        progress.end();
    m_reloading = false;
}
