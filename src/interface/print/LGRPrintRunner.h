#pragma once

class LGRPageSource;
class LGRPrintInfo;
class QPainter;
class QPrinter;

// Puts a page source's pages on a printer (a real one, a PDF file or a preview's): the print settings' paper and
// margins go to the printer, the painter is set to points with the origin at the paper's corner, and each page of the
// printer's range (all when none is chosen) is drawn. Answers the number of pages drawn, 0 when the printer could not
// be drawn on.
namespace LGRPrintRunner {

int run(LGRPageSource& source, QPrinter& printer, const LGRPrintInfo& info);
// The same on a printer already set up by a print dialog or preview: its own paper and margins, the given scale.
int runOnPrinter(LGRPageSource& source, QPrinter& printer, double scale);

} // namespace LGRPrintRunner
