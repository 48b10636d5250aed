// The program's entry.
#include "ui/shell/program_run.h"

int main(int argc, char** argv)
{
    return runProgram(argc, argv);
}
