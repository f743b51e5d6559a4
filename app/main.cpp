// Program entry: one instance per user, then the entry window and the event loop.
#include "app/form_main.h"
#include "app/single_instance.h"
#include "printer/cups_platform.h"
#include "slip/renderer.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    mivo::SingleInstance instance(mivo::appTitle());
    if (!instance.claim()) {
        instance.askToRaise();
        return 0;
    }

    // The print server answers while the window is built.
    mvprn::startCupsLookAhead();
    // Set only after the check, so that a starting instance never finds itself.
    QApplication::setApplicationName(mivo::appTitle());
    mivo::registerFontSubstitutions();

    TForm_Main form;
    slip::Mv_d97_Dot(); // the renderer's holder follows the entry window
    QObject::connect(&instance, &mivo::SingleInstance::raiseRequested, &form, [&form] {
        if (form.isMinimized())
            form.showNormal();
        form.raise();
        form.activateWindow();
    });
    form.show();

    // For the start-up benchmark only: end as soon as the window has been shown.
    if (qEnvironmentVariableIntValue("MIVO_QUIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    // For the print benchmark only: answer the print question with Yes once, report how long
    // the confirmed print took until the print server accepted the job, and end.
    if (qEnvironmentVariableIntValue("MIVO_PRINT_ONCE") == 1)
        QTimer::singleShot(0, &form, [&form] {
            mivo::MessageBox::setScripted(true);
            mivo::MessageBox::queueAnswer(true);
            QElapsedTimer clock;
            clock.start();
            int status = 0;
            try {
                form.SpeedButton_F11Click();
                std::fprintf(stderr, "print-ms %.2f\n", double(clock.nsecsElapsed()) / 1e6);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "print failed: %s\n", e.what());
                status = 1;
            }
            QCoreApplication::exit(status);
        });
    return app.exec();
}
