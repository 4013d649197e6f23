/*
 * Picks the printer a print goes to: a handler set through setPrinterHandler answers first,
 * otherwise the system's default printer, else the first available one, else null.
 */
#include "printing.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace desktop {

namespace {
PrinterHandler& printerHandler()
{
    static PrinterHandler h;
    return h;
}
} // namespace

std::unique_ptr<QPrinter> defaultPrinter()
{
    // An empty std::function tests false, so setting an empty handler brings back the system
    // lookup.
    if (printerHandler()) return printerHandler()();
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
        if (all.isEmpty()) return nullptr;
        info = all.first();
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

void setPrinterHandler(PrinterHandler handler)
{
    printerHandler() = std::move(handler);
}

} // namespace desktop
