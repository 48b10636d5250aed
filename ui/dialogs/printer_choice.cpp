/*
 * Hands out a new printer owned by the caller, from an installed source if there is one, else from
 * the system's own list.
 */
#include "ui/dialogs/printer_choice.h"

#include <QPrinterInfo>

namespace {

PrinterSource& installedSource()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static auto* const source = new PrinterSource;
    return *source;
}

} // namespace

std::unique_ptr<QPrinter> systemPrinter()
{
    QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        for (const QPrinterInfo& candidate : QPrinterInfo::availablePrinters()) {
            if (!candidate.isNull()) {
                info = candidate;
                break;
            }
        }
    }
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

std::unique_ptr<QPrinter> obtainPrinter()
{
    const PrinterSource& source = installedSource();
    // An empty std::function tests false. A source that is set but returns null is not replaced by
    // the system's printer.
    return source ? source() : systemPrinter();
}

void setPrinterSource(PrinterSource source)
{
    installedSource() = std::move(source);
}
