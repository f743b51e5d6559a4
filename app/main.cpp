// Program entry: one instance per user, then the entry window and the event loop.
#include "app/form_main.h"
#include "app/single_instance.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    mivo::SingleInstance instance(mivo::appTitle());
    if (!instance.claim()) {
        instance.askToRaise();
        return 0;
    }

    // Set only after the check, so that a starting instance never finds itself.
    QApplication::setApplicationName(mivo::appTitle());
    mivo::registerFontSubstitutions();

    TForm_Main form;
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
    return app.exec();
}
