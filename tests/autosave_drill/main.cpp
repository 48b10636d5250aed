// The program with the auto-save drill installed: what the auto-save kill
// test starts instead of the program itself.
#include "tests/autosave_drill/autosave_drill.h"
#include "ui/shell/program_run.h"

#include <QStringList>

int main(int argc, char** argv)
{
    return runProgram(argc, argv, [](MainWindow& window, const QStringList& arguments) {
        (void)installAutoSaveDrill(window, arguments);
    });
}
