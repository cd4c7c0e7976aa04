#include "interface/print/LGRPrintRunner.h"

#include "interface/print/LGRPageSource.h"
#include "interface/print/LGRPrintInfo.h"

#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace LGRPrintRunner {

int run(LGRPageSource& source, QPrinter& printer, const LGRPrintInfo& info)
{
    info.applyToPrinter(printer);
    const int count = source.paginate(info);
    if (count <= 0)
        return 0;
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (first > last)
        return 0;
    // A point is a dot of the printer, as text is measured on a 72-dot device; a printer that keeps its own
    // resolution (some preview printers do) is scaled to points instead.
    printer.setResolution(72);
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // Points to the device's dots: the only transform the runner adds.
    const double pointsToDevice = printer.resolution() / 72.0;
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        painter.save();
        painter.scale(pointsToDevice, pointsToDevice);
        source.drawPage(painter, page);
        painter.restore();
    }
    painter.end();
    return last - first + 1;
}

int runOnPrinter(LGRPageSource& source, QPrinter& printer, double scale)
{
    LGRPrintInfo info;
    info.takeFromPrinter(printer);
    info.setScale(scale);
    return run(source, printer, info);
}

} // namespace LGRPrintRunner
