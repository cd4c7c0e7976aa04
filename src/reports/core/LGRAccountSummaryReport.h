#pragma once

#include "reports/core/LGRAccountSummaryRows.h"

#include <QString>
#include <functional>
#include <memory>

class LGRAccountSummary;
class LGRAccountsDocumentInterface;

// What a report shows: its summary, the document it looks categories up in, and the rows of its last computation.
// The report view draws these rows and its print copy pages them; neither recomputes anything while drawing.
class LGRAccountSummaryReport {
public:
    // Shown while a reload waits for its worker (the report view puts up its progress panel); either may be empty.
    struct ReloadProgress {
        std::function<void()> begin;
        std::function<void()> end;
    };

    void setSummary(const std::shared_ptr<LGRAccountSummary>& summary) { m_summary = summary; }
    const std::shared_ptr<LGRAccountSummary>& summary() const { return m_summary; }
    void setDocument(LGRAccountsDocumentInterface* document) { m_document = document; }
    LGRAccountsDocumentInterface* document() const { return m_document; }
    const LGRAccountSummaryRowList& summaryData() const { return m_summaryData; }
    void setSummaryData(const LGRAccountSummaryRowList& rows) { m_summaryData = rows; }
    // The short date pattern of the user's locale, fixed at the last refresh so that every period of one report
    // reads alike.
    const QString& dateFormat() const { return m_dateFormat; }

    // Computes the summary on the calling thread (main thread) and rebuilds the rows. Without a summary the rows and
    // date pattern stay as they were.
    void refresh();
    // The same, with the computation's run on a worker thread. The main thread waits in a local event loop that
    // takes no user input, so timers (autosave, reminders, a sync's reload) still run; that is why the worker reads
    // nothing but the computation's own snapshot, and the rows, which read entries, split lines and categories,
    // are built here on the main thread once it is done. A reload asked for during the wait runs right after.
    void reloadData(const ReloadProgress& progress = {});
    bool isReloading() const { return m_reloading; }

private:
    void refreshDateFormat();

    std::shared_ptr<LGRAccountSummary> m_summary;
    LGRAccountsDocumentInterface* m_document = nullptr;
    LGRAccountSummaryRowList m_summaryData;
    QString m_dateFormat;
    bool m_reloading = false;
    bool m_reloadAgain = false;
};
