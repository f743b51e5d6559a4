// Grabs the entry window, started up in the folder the program would choose, into a PNG file.
// Usage: mivo_screenshot out.png
#include "app/form_main.h"
#include "app/start_options.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s out.png\n", argv[0]);
        return 2;
    }
    if (const QString problem = mivo::enterFilesFolder({}); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return 1;
    }
    mivo::registerFontSubstitutions();
    mivo::MessageBox::setScripted(true); // no box may wait for an answer here
    auto* form = new TForm_Main;
    form->show();
    QApplication::processEvents();
    const bool ok = form->grab().save(QString::fromLocal8Bit(argv[1]));
    for (const auto& shown : mivo::MessageBox::shown())
        std::fprintf(stderr, "box: %s\n", shown.text.toUtf8().constData());
    delete form;
    return ok ? 0 : 1;
}
