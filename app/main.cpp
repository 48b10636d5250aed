// The program's entry.
#include "platform/process_signals.h"
#include "ui/shell/program_run.h"

int main(int argc, char** argv)
{
    // Set first, so that they are in place before runProgram starts.
    vorn::SetProgramSignalDispositions();
    return runProgram(argc, argv);
}
