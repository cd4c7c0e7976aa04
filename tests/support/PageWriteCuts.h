#pragma once

// Cutting a write of changed pages into a database short, as a program killed or failing on the way leaves it.

#include "document/LGRDatabasePages.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <stdexcept>

namespace lwtest {

// How many new pages a write of source into destination puts in, counted on a copy of destination.
inline int pagesAWriteChanges(const QString& source, const QString& destination)
{
    QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("count.db"));
    if (!QFile::copy(destination, copy))
        return 0;
    int pages = 0;
    LGRDatabasePages::setMomentObserverForTesting(
        [&](LGRDatabasePages::Moment moment) { pages += moment == LGRDatabasePages::Moment::PageWritten ? 1 : 0; });
    LGRDatabasePages::writeChangedPages(source, copy);
    LGRDatabasePages::setMomentObserverForTesting(nullptr);
    return pages;
}

// While it lives, page writes call cut once the chosen number of new pages is in (none: as soon as the journal is
// flushed; -1: once every page is in, the journal still there). cut throws to abandon the write where it stands, or
// ends the process.
class PageWriteCut {
public:
    explicit PageWriteCut(
        int pages, std::function<void()> cut = [] { throw std::runtime_error("cut short"); })
    {
        // The observer is copied for each moment it is told of: the count lives outside it.
        LGRDatabasePages::setMomentObserverForTesting(
            [pages, cut = std::move(cut), written = std::make_shared<int>(0)](LGRDatabasePages::Moment moment) {
                using Moment = LGRDatabasePages::Moment;
                if (moment == Moment::PageWritten)
                    ++*written;
                if ((pages == 0 && moment == Moment::JournalFlushed)
                    || (pages > 0 && moment == Moment::PageWritten && *written == pages)
                    || (pages < 0 && moment == Moment::PagesWritten))
                    cut();
            });
    }
    ~PageWriteCut() { LGRDatabasePages::setMomentObserverForTesting(nullptr); }
    PageWriteCut(const PageWriteCut&) = delete;
    PageWriteCut& operator=(const PageWriteCut&) = delete;
};

} // namespace lwtest
