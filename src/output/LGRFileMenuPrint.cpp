// File > Print: the summary in front hands over to its report; otherwise the entry list in front prints through the
// register print view, our panel with its options, then the print dialog.

#include "output/LGRFileMenuCommands.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRFilter.h"
#include "output/LGRAccountEntryPrintAccessoryView.h"
#include "output/LGRPrintPanel.h"
#include "interface/print/LGRPrintInfo.h"
#include "interface/print/LGRPrintRunner.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

// The filters that choose which split lines of a listed entry print: the smart folder, then the list's own.
QList<LGRSplitLineFilter> splitFilters(const LGRFileMenuEntryList& list)
{
    QList<LGRSplitLineFilter> filters;
    for (const auto& filter : { list.smartFolder, list.listFilter })
        if (filter)
            filters.append([filter](const LGRAccountEntrySplitLineItemList& lines) {
                return filter->filterSplitLineItems(lines);
            });
    return filters;
}

} // namespace

bool LGRFileMenuCommands::print()
{
    raiseGate("Print");
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
    if (m_hooks.summaryInFront && m_hooks.summaryInFront()) {
        if (m_hooks.printSummary)
            m_hooks.printSummary();
        lowerGate("Print");
        return false;
    }
    const std::optional<LGRFileMenuEntryList> list
        = m_hooks.entryListInFront ? m_hooks.entryListInFront() : std::nullopt;
    if (!list) {
        lowerGate("Print");
        return false;
    }

    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    LGRAccountEntryPrintView view;
    view.setLayoutMode(preferences->entryPrintLayoutMode());
    view.setTableFont(list->tableFont);
    view.setRowData(LGRPrintRowsFromEntries(list->entries, splitFilters(*list)));
    view.setColumnsFromTableColumns(list->columns);
    if (const std::shared_ptr<LGRAccount> account = m_hooks.currentAccount ? m_hooks.currentAccount() : nullptr) {
        const auto formatter = account->currency()->formatter();
        view.setTotalString(formatter->stringFromNumber(list->filteredBalance));
        view.setBalanceString(formatter->stringFromNumber(account->balance()));
        view.setAccountName(list->smartFolder
                ? QStringLiteral("%1:  %2").arg(account->name(), list->smartFolder->name())
                : account->name());
    }

    LGRPrintInfo info = LGRPrintInfo::fromDictionary(document().printInfo());
    info.setAllPages(true);
    info.setMargins(QMarginsF(54, 54, 54, 54));
    QPrinter printer(QPrinter::HighResolution);
    info.applyToPrinter(printer);

    // The accessory starts from the preferences and writes its keys into the document's print settings.
    LGRAccountEntryPrintAccessoryView accessory;
    accessory.setDocument(&document());
    accessory.setPrintView(&view);
    accessory.awakeFromPreferences();

    bool completed = false;
    {
        LGRPrintPanel panel(view, printer, info.scale(), &accessory, m_window);
        const bool goOn = m_panels.runPrintPanel ? m_panels.runPrintPanel(panel) : panel.exec() == QDialog::Accepted;
        if (goOn) {
            accessory.commitEditing();
            bool confirmed = false;
            if (m_panels.runPrintDialog) {
                confirmed = m_panels.runPrintDialog(printer);
            } else {
                QPrintDialog dialog(&printer, m_window);
                confirmed = dialog.exec() == QDialog::Accepted;
            }
            if (confirmed)
                completed = LGRPrintRunner::runOnPrinter(view, printer, info.scale()) > 0;
        }
    }
    if (completed) {
        // Only a completed print makes its options the next print's defaults; the paper and orientation stay with
        // the document's print settings.
        preferences->setEntryPrintLayoutMode(accessory.layoutMode());
        preferences->setEntryPrintFontSize(accessory.fontSize());
        preferences->setEntryPrintUseShortestDateFormat(accessory.useShortestDateFormat());
        preferences->setEntryPrintPrintSplitLineItems(accessory.printSplitLineItems());
        preferences->setEntryPrintPrintHorizontalGridLines(accessory.printHorizontalGridLines());
        preferences->setEntryPrintPrintVerticalGridLines(accessory.printVerticalGridLines());
        LGRPrintInfo kept = LGRPrintInfo::fromDictionary(document().printInfo());
        kept.takeFromPrinter(printer);
        document().setPrintInfo(kept.dictionary());
    }
    lowerGate("Print");
    return completed;
}
