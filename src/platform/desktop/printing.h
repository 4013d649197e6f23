// Printers, through a seam that tests can answer: the printer a print goes to, or none.
#pragma once

#include <functional>
#include <memory>

class QPrinter;

namespace desktop {

// The printer the program prints on: the system's default printer, else the first one
// listed; null when no printer is installed. A test handler may hand in its own printer (one
// that writes a PDF file) or none.
std::unique_ptr<QPrinter> defaultPrinter();
using PrinterHandler = std::function<std::unique_ptr<QPrinter>()>;
void setPrinterHandler(PrinterHandler handler);

} // namespace desktop
