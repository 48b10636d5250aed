#include "ui/shell/program_run.h"

#include "app/graphical_session.h"
#include "app/single_instance.h"
#include "ui/shell/main_window.h"
#include "ui/shell/tablet_application.h"
#include "platform/file_name_codec.h"
#include "platform/key_state.h"

#include <QWebSettings>

#include <cstdio>

int runProgram(int argc, char** argv, const std::function<void(MainWindow&, const QStringList&)>& prepare)
{
    // The title is also the key of the single-instance lock.
    const QString title = QStringLiteral("Tobrelunix") + QStringLiteral(" (32bit)");
    // Before the first file name is decoded: the command line's included.
    vorn::InstallFileNameCodec();

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QString noDisplay = missingGraphicalSessionMessage(arguments);
    if (!noDisplay.isEmpty()) {
        std::fprintf(stderr, "%s\n", noDisplay.toLocal8Bit().constData());
        return 1;
    }

    TabletApplication application(argc, argv);
    // A second start ends at once, without a message and without handing
    // its command line over.
    SingleInstanceLock instance(title);
    if (!instance.tryAcquire())
        return 0;

    QWebSettings::globalSettings()->setAttribute(QWebSettings::PluginsEnabled, false);
    vorn::CKeyStateFilter keyState(vorn::KeyStateService());
    application.installEventFilter(&keyState);

    MainWindow window;
    window.setWindowTitle(title);
    if (prepare)
        prepare(window, application.arguments());
    application.mainWindow = &window;
    window.show();
    const int result = application.exec();
    application.mainWindow = nullptr;
    return result;
}
