// Grabs the entry window, started up in the folder the program would choose, into a PNG file.
// Usage: mivo_screenshot [--preview | --file-dialog] out.png
//        mivo_screenshot --guide DIR
//   --preview: a filled slip and its F9 preview beside the window, as they stand on the screen;
//   --file-dialog: the save dialog of "PDFファイルに保存" in the desktop's language;
//   --guide: every window picture of the user's guide into DIR (the names are listed below).
#include "app/form_main.h"
#include "app/slip_preview.h"
#include "app/start_options.h"
#include "app/user_folders.h"
#include "printer/form_slip97yprn.h"
#include "widgets/fonts.h"
#include "widgets/message_box.h"
#include "widgets/mv_num_edit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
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

void fillSampleSender(TForm_Main& form) {
    form.Edit_MyZip->setText(QStringLiteral("530-0001"));
    form.Edit_MyADD1->setText(QStringLiteral("大阪府大阪市北区梅田1-1-1"));
    form.Edit_MyADD2->setText(QStringLiteral("梅田ビル 3階"));
    form.Edit_My->setText(QStringLiteral("みぼ商店"));
    form.Edit_MyTEL->setText(QStringLiteral("06-1234-5678"));
}

bool saveFileDialog(const QString& out) {
    QFileDialog dialog(nullptr, QStringLiteral("PDFファイルに保存"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDirectory(mivo::startFolder({}, mivo::FolderUse::PdfSave));
    dialog.selectFile(QStringLiteral("mivo_DUZIDOR_20261213_091500.pdf"));
    dialog.resize(760, 480);
    dialog.show();
    QApplication::processEvents();
    return dialog.grab().save(out);
}

bool saved(const QPixmap& picture, const QString& file) {
    if (picture.save(file))
        return true;
    std::fprintf(stderr, "mivo_screenshot: cannot write %s\n", file.toUtf8().constData());
    return false;
}

// The pictures of the user's guide: entry-window.png, preview-beside.png, preview/preview-N.png
// for each slip type, adjustment-millimetres.png and file-dialog.png.
bool guidePictures(TForm_Main& form, const QString& dir) {
    QDir().mkpath(dir + QStringLiteral("/preview"));
    form.finishPrinterSetup(); // the printer group as it stands once the print server answered
    fillSampleSlip(form);
    fillSampleSender(form);
    QApplication::processEvents();
    bool ok = saved(form.grab(), dir + QStringLiteral("/entry-window.png"));

    form.SpeedButton_F9Click();
    QApplication::processEvents();
    ok = saved(screenWith({&form, form.Form_Preview}),
               dir + QStringLiteral("/preview-beside.png")) &&
         ok;
    for (int type = 0; type < form.ComboBox_SEL->count(); ++type) {
        form.ComboBox_SEL->setCurrentIndex(type);
        emit form.ComboBox_SEL->activated(type);
        form.SpeedButton_F9Click();
        QApplication::processEvents();
        ok = saved(form.Form_Preview->grab(),
                   dir + QStringLiteral("/preview/preview-%1.png").arg(type)) &&
             ok;
    }
    form.Form_Preview->close();
    form.ComboBox_SEL->setCurrentIndex(0);
    emit form.ComboBox_SEL->activated(0);

    // "余白調整" with its millimetre part open and a reading typed and put into the dot boxes.
    TForm_SLIP97YPrn& adjust = *form.Form_SLIP97YPrn;
    adjust.show();
    adjust.setMillimetresShown(true);
    adjust.MvNumEdit_MMTop->setText(QStringLiteral("2.5"));
    adjust.MvNumEdit_MMLeft->setText(QStringLiteral("-1.0"));
    adjust.BitBtn_MMToDotsClick();
    QApplication::processEvents();
    ok = saved(adjust.grab(), dir + QStringLiteral("/adjustment-millimetres.png")) && ok;
    adjust.hide();

    return saveFileDialog(dir + QStringLiteral("/file-dialog.png")) && ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool preview = argc == 3 && std::strcmp(argv[1], "--preview") == 0;
    const bool fileDialog = argc == 3 && std::strcmp(argv[1], "--file-dialog") == 0;
    const bool guide = argc == 3 && std::strcmp(argv[1], "--guide") == 0;
    if (argc != 2 && !preview && !fileDialog && !guide) {
        std::fprintf(stderr,
                     "usage: %s [--preview | --file-dialog] out.png\n       %s --guide DIR\n",
                     argv[0], argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[argc - 1]);
    mivo::installQtTranslations(app, QLocale::system());
    if (fileDialog)
        return saveFileDialog(out) ? 0 : 1;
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
    if (guide) {
        ok = guidePictures(*form, out);
    } else if (preview) {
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
