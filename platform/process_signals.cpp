/*
 * Sets SIGXFSZ to be ignored through sigaction, with no flags and an empty mask.
 */
#include "platform/process_signals.h"

#include <csignal>

namespace vorn {

void SetProgramSignalDispositions()
{
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    (void)::sigaction(SIGXFSZ, &ignore, nullptr);
}

} // namespace vorn
