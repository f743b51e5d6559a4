// Program entry: the command line, one instance per user, the folder the files live in, then
// the entry window and the event loop.
#include "app/end_signals.h"
#include "app/form_main.h"
#include "app/single_instance.h"
#include "app/start_options.h"
#include "app/user_folders.h"
#include "platform/atomic_file.h"
#include "postal/postal.h"
#include "printer/cups_platform.h"
#include "slip/renderer.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QIcon>
#include <QLocale>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>

namespace {

void print(std::FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
}

// The installed theme's icon, so that the window and the menu show the same one; the build's
// own copy when the program runs from the source tree.
QIcon programIcon() {
    QIcon own;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        own.addFile(QStringLiteral(":/icons/mivo_duzidor-%1.png").arg(size), QSize(size, size));
    return QIcon::fromTheme(QStringLiteral(MIVO_APP_ID), own);
}

// The program; postalIndex outlives everything it made, so that main can tell whether a build
// is still running once they are gone.
int run(int argc, char** argv, std::optional<postal::IndexLoader>& postalIndex) {
    // Answers that need no window come before the window system is touched.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const mivo::StartOptions options = mivo::parseStartOptions(args);
    switch (options.action) {
    case mivo::StartOptions::Action::Help:
        print(stdout, mivo::helpText());
        return 0;
    case mivo::StartOptions::Action::Version:
        print(stdout, mivo::versionText());
        return 0;
    case mivo::StartOptions::Action::Error:
        print(stderr,
              options.error + QStringLiteral("\n使い方は mivo_duzidor --help で表示します\n"));
        return 2;
    case mivo::StartOptions::Action::Start:
        break;
    }

    QApplication app(argc, argv);
    mivo::installQtTranslations(app, QLocale::system());
    // The window manager groups the window, its taskbar entry and the menu entry by the desktop
    // entry's name (Wayland's app id) or by the command's name (X11's WM_CLASS, which the
    // entry's StartupWMClass repeats).
    QGuiApplication::setDesktopFileName(QStringLiteral(MIVO_APP_ID));
    QApplication::setWindowIcon(programIcon());
    // From here on a stop request ends through the normal shutdown, which saves the slip.
    mivo::EndSignals endSignals;
    mivo::failWritesPastFileSizeLimit();

    mivo::SingleInstance instance(mivo::appTitle());
    switch (instance.claim()) {
    case mivo::SingleInstance::Claim::Claimed:
        break;
    case mivo::SingleInstance::Claim::Raised:
        return 0;
    case mivo::SingleInstance::Claim::NotAnswered:
        mivo::MessageBox::error(
            nullptr,
            QStringLiteral("%1 は既に起動していますが、応答しません").arg(mivo::appTitle()));
        return 1;
    case mivo::SingleInstance::Claim::Unavailable:
        // Better two instances than none: start, and say why the check was skipped.
        std::fprintf(stderr, "%s\n", instance.problem().toLocal8Bit().constData());
        break;
    }
    // A start from now on waits for this instance's lock instead of asking a closing window.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &instance,
                     &mivo::SingleInstance::stopListening);

    // Start-up reads and writes its files in the working folder.
    if (const QString problem = mivo::enterFilesFolder(options.folder); !problem.isEmpty()) {
        print(stderr, problem + u'\n');
        mivo::MessageBox::error(nullptr, problem);
        return 1;
    }

    // The postal dictionary's index is mapped when it is in the cache; otherwise it is built once
    // the window is shown.
    const std::vector<std::filesystem::path> postalFiles = postal::systemFiles();
    postal::Loading postalLoading;
    if (!postalFiles.empty()) { // without the package the postal features stay off
        postalIndex.emplace(postalFiles);
        postalLoading = postalIndex->loading();
    }
    // Set only after the check, so that a starting instance never finds itself.
    QApplication::setApplicationName(mivo::appTitle());
    mivo::registerFontSubstitutions();

    TForm_Main form;
    // The print server, and the library that speaks to it, are first asked once the window is
    // on the screen; the printer group is filled when the server answers.
    form.setPrinterSetupAfterShow(mvprn::startCupsLookAhead, mvprn::cupsLookAheadDone);
    if (postalLoading.valid())
        form.setPostalDictionary(postalLoading, [&postalIndex] { postalIndex->hurry(); });
    slip::Mv_d97_Dot(); // the renderer's holder follows the entry window
    QObject::connect(&instance, &mivo::SingleInstance::raiseRequested, &form, [&form] {
        if (form.isMinimized())
            form.showNormal();
        form.raise();
        form.activateWindow();
    });
    bool ending = false;
    QObject::connect(&endSignals, &mivo::EndSignals::endRequested, &form, [&form, &ending] {
        ending = true;
        form.endOfSession();
        QCoreApplication::exit(0); // also ends the loops of boxes that were open
    });
    // The session manager may end the program without another word after this: save now.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form] { mivo::guarded(&form, [&form] { form.saveSettings(); }); });
    form.show();
    // A stop that came while start-up was still showing the window: the loop never starts.
    if (ending)
        return 0;
    if (postalIndex && !postalIndex->ready())
        QTimer::singleShot(0, &form, [&postalIndex] { postalIndex->build(); });

#ifdef MIVO_BENCH_HOOKS
    // For the start-up benchmark only: end as soon as the window has been shown.
    if (qEnvironmentVariableIntValue("MIVO_QUIT_AFTER_SHOW") == 1)
        QTimer::singleShot(0, &app, &QCoreApplication::quit);
    // For the print benchmark only: answer the print question with Yes once (and the postal
    // questions before it, when the restored slip's codes and addresses disagree), report how long
    // the confirmed print took until the print server accepted the job and the slip was recorded
    // in the history, in wall and processor time, and end.
    if (qEnvironmentVariableIntValue("MIVO_PRINT_ONCE") == 1)
        QTimer::singleShot(0, &form, [&form, postalLoading] {
            // A person presses F11 seconds after the start, when the postal dictionary read at
            // start has long been there: wait for it outside the timed part.
            if (postalLoading.valid())
                postalLoading.wait();
            // The print server answered long ago, too, and the first print was prepared.
            form.finishPrinterSetup();
            form.warmFirstPrint();
            mivo::MessageBox::setScripted(true);
            for (int i = 0; i < 3; ++i) // recipient's code, sender's code, "印刷しますか?"
                mivo::MessageBox::queueAnswer(true);
            QElapsedTimer clock;
            const auto cpuNs = [] {
                timespec t{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
                return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
            };
            const double cpu0 = cpuNs();
            clock.start();
            int status = 0;
            try {
                form.SpeedButton_F11Click();
                std::fprintf(stderr, "print-ms %.2f\n", double(clock.nsecsElapsed()) / 1e6);
                std::fprintf(stderr, "print-cpu-ms %.2f\n", (cpuNs() - cpu0) / 1e6);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "print failed: %s\n", e.what());
                status = 1;
            }
            QCoreApplication::exit(status);
        });
#endif
    // The end never waits for a build of the postal index: it is abandoned.
    if (postalIndex)
        QObject::connect(&app, &QCoreApplication::aboutToQuit,
                         [&postalIndex] { postalIndex->abandon(); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    std::optional<postal::IndexLoader> postalIndex;
    const int status = run(argc, argv, postalIndex);
    // A build still running must not meet static destructors that run under its feet.
    if (postalIndex && postalIndex->abandon()) {
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
