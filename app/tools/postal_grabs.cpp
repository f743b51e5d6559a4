// Grabs the postal features of the entry window into PNG files: the address filled on leaving
// the code, the list offered for a code with several addresses, and the question before a print
// whose code and address disagree. Usage: mivo_postal_grabs OUT_DIR [DICTIONARY_FILE...]
// (the installed dictionaries when no file is named). Run it in a fresh folder, offscreen.
#include "app/form_main.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <cstdio>

namespace {

QString g_out;

bool save(const QPixmap& pixmap, const char* name) {
    const QString path = g_out + QLatin1Char('/') + QString::fromLatin1(name);
    const bool ok = pixmap.save(path);
    std::fprintf(stderr, "%s %s\n", ok ? "wrote" : "cannot write", path.toUtf8().constData());
    return ok;
}

// The window with the popup or box on top, where the user sees them.
QPixmap withOnTop(QWidget* window, QWidget* top) {
    QPixmap shot = window->grab();
    QPainter p(&shot);
    p.drawPixmap(window->mapFromGlobal(top->mapToGlobal(QPoint(0, 0))), top->grab());
    return shot;
}

// Runs after the next modal popup or box has opened: grabs it over the window and closes it.
void grabNextOnTop(QWidget* window, const char* name) {
    QTimer::singleShot(300, window, [window, name] {
        QWidget* top = QApplication::activePopupWidget();
        if (!top)
            top = QApplication::activeModalWidget();
        if (!top)
            return;
        save(withOnTop(window, top), name);
        top->close();
    });
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR [DICTIONARY_FILE...]\n", argv[0]);
        return 2;
    }
    g_out = QString::fromLocal8Bit(argv[1]);
    std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    if (files.empty())
        files = postal::systemFiles();
    mivo::registerFontSubstitutions();
    mivo::MessageBox::setScripted(true); // start-up's notices (no print server) wait for no one
    auto* form = new TForm_Main;
    form->setPostalDictionary(postal::loadAsync(files));
    form->show();
    form->activateWindow();
    QApplication::processEvents();
    if (!form->postalDictionary()) {
        std::fprintf(stderr, "no postal dictionary\n");
        return 1;
    }

    // The fill: a code typed, the code field left for the address.
    form->Edit_Zip->setFocus();
    form->Edit_Zip->setText(QStringLiteral("100-0005"));
    form->Edit_Add1->clear();
    form->Edit_Add1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    bool ok = save(form->grab(), "postal-fill.png");

    // A code with several addresses: the list to pick from.
    form->Edit_Zip->setFocus();
    form->Edit_Zip->setText(QStringLiteral("003-0022"));
    form->Edit_Add1->clear();
    grabNextOnTop(form, "postal-pick.png");
    form->Edit_Add1->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();

    // The question before printing a code and an address that disagree.
    form->Edit_Zip->setText(QStringLiteral("100-0005"));
    form->Edit_Add1->setText(QStringLiteral("東京都港区芝公園４丁目２－８"));
    mivo::MessageBox::setScripted(false);
    grabNextOnTop(form, "postal-question.png");
    form->SpeedButton_F11Click(); // the box is closed unanswered: nothing is printed
    delete form;
    return ok ? 0 : 1;
}
