#pragma once
// The printer File > Print draws on. The program takes the system's default
// printer, else the first valid printer of the system's list, in
// high-resolution mode with the printer's own paper, orientation and
// resolution; no print dialog is shown. Tests install a source of their own
// (a printer that writes a PDF file), so that printing is checked without a
// print system. Application thread only.
#include <QPrinter>

#include <functional>
#include <memory>

using PrinterSource = std::function<std::unique_ptr<QPrinter>()>;

// The printer of the installed source, else the system's; null when there
// is none at all.
std::unique_ptr<QPrinter> obtainPrinter();

// Installs a source; an empty one goes back to the system's printers.
void setPrinterSource(PrinterSource source);

// The system's choice alone (default, else first valid; null when none).
std::unique_ptr<QPrinter> systemPrinter();
