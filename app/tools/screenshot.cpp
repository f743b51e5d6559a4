// Grabs the entry window, started up in the folder the program would choose, into a PNG file.
// Usage: mivo_screenshot [--preview | --file-dialog] out.png
//   --preview: a filled slip and its F9 preview beside the window, as they stand on the screen;
//   --file-dialog: the save dialog of "PDFファイルに保存" in the desktop's language.
#include "app/form_main.h"
#include "app/slip_preview.h"
#include "app/start_options.h"
#include "app/user_folders.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstring>

namespace {

// The windows as the screen shows them, each at its place.
QPixmap screenWith(const QList<QWidget*>& windows) {
    QRect all;
    for (QWidget* w : windows)
        all = all.united(w->geometry());
    QPixmap shot(all.size() + QSize(16, 16));
    shot.fill(QColor(0x3b, 0x4d, 0x61));
    QPainter p(&shot);
    for (QWidget* w : windows)
        p.drawPixmap(w->geometry().topLeft() - all.topLeft() + QPoint(8, 8), w->grab());
    return shot;
}

void fillSampleSlip(TForm_Main& form) {
    form.Edit_Zip->setText(QStringLiteral("1000005"));
    form.Edit_Add1->setText(QStringLiteral("東京都千代田区丸の内1-2-3"));
    form.Edit_Add2->setText(QStringLiteral("丸の内ビル 12階"));
    form.Edit_Custo1->setText(QStringLiteral("山田　太郎"));
    form.Edit_tel->setText(QStringLiteral("03-1234-5678"));
    form.Edit_G1->setText(QStringLiteral("書籍"));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool preview = argc == 3 && std::strcmp(argv[1], "--preview") == 0;
    const bool fileDialog = argc == 3 && std::strcmp(argv[1], "--file-dialog") == 0;
    if (argc != 2 && !preview && !fileDialog) {
        std::fprintf(stderr, "usage: %s [--preview | --file-dialog] out.png\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[argc - 1]);
    mivo::installQtTranslations(app, QLocale::system());
    if (fileDialog) {
        QFileDialog dialog(nullptr, QStringLiteral("PDFファイルに保存"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
        dialog.setDirectory(mivo::startFolder({}, mivo::FolderUse::PdfSave));
        dialog.selectFile(QStringLiteral("mivo_DUZIDOR_20261213_091500.pdf"));
        dialog.resize(760, 480);
        dialog.show();
        QApplication::processEvents();
        return dialog.grab().save(out) ? 0 : 1;
    }
    if (const QString problem = mivo::enterFilesFolder({}); !problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        return 1;
    }
    mivo::registerFontSubstitutions();
    mivo::MessageBox::setScripted(true); // no box may wait for an answer here
    auto* form = new TForm_Main;
    form->move(40, 40);
    form->show();
    QApplication::processEvents();
    bool ok;
    if (preview) {
        fillSampleSlip(*form);
        form->SpeedButton_F9Click();
        QApplication::processEvents();
        ok = screenWith({form, form->Form_Preview}).save(out);
    } else {
        ok = form->grab().save(out);
    }
    for (const auto& shown : mivo::MessageBox::shown())
        std::fprintf(stderr, "box: %s\n", shown.text.toUtf8().constData());
    delete form;
    return ok ? 0 : 1;
}
