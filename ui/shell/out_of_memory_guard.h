#pragma once
// Memory running out inside a command, met where Qt delivers the event that
// started it. An exception that unwinds through Qt's event loop ends the
// whole program, and the painter's unsaved work with it; caught here, the
// command ends where it stopped, the painter is told, and the program runs
// on so the work can be saved.
#include <new>

// Runs deliver() and gives its result; when it runs out of memory, calls
// report() (unless a report is already showing: its own dialog delivers
// events too) and gives false, the event counting as not handled. Nothing
// leaves: a report that itself runs out of memory is dropped.
template <class TDeliver, class TReport>
bool DeliverOrReportOutOfMemory(TDeliver&& deliver, TReport&& report)
{
    static thread_local bool reporting = false;
    try {
        return deliver();
    } catch (const std::bad_alloc&) {
        if (!reporting) {
            reporting = true;
            try {
                report();
            } catch (const std::bad_alloc&) {
                // Nothing more can be shown.
            }
            reporting = false;
        }
        return false;
    }
}
