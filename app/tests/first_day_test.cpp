// What a new user meets on the first day beside the slip itself: Qt's own texts in Japanese,
// file dialogs that open where the user's files are, the preview beside the window, the safe
// answer on Enter, a guidance line that never goes stale, and a first start that says how to
// register a sender.
#include "window_fixture.h"

#include "app/form_csv_import.h"
#include "app/pick_list.h"
#include "app/slip_preview.h"
#include "app/user_folders.h"
#include "printer/pdf_destination.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

using namespace mvprn;

namespace {

QStringList errors() {
    QStringList out;
    for (const auto& s : mivo::MessageBox::shown())
        if (s.kind == mivo::MessageBox::Kind::Error)
            out << s.text;
    return out;
}

QString documents() {
    const QString d = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(d).isDir() ? d : QDir::homePath();
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class FirstDayTest : public QObject {
    Q_OBJECT

private slots:
    // Run with LANG=ja_JP.UTF-8: the locale the desktop gives the program.
    void qtOwnTextsAreJapanese() {
        QVERIFY(mivo::installQtTranslations(*qApp, QLocale::system()));

        QFileDialog dialog(nullptr, QStringLiteral("PDFファイルに保存"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        QStringList texts;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            texts << l->text();
        for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
            texts << b->text();
        const QString all = texts.join(u'|');
        QVERIFY2(all.contains(QStringLiteral("ファイル名")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("キャンセル")), qPrintable(all));
        QVERIFY2(!all.contains(QStringLiteral("File name")), qPrintable(all));

        QLineEdit edit;
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList actions;
        for (const QAction* a : menu->actions())
            actions << a->text();
        const QString menuTexts = actions.join(u'|');
        QVERIFY2(menuTexts.contains(QStringLiteral("貼り付け")), qPrintable(menuTexts));
        QVERIFY2(!menuTexts.contains(QStringLiteral("Paste")), qPrintable(menuTexts));
    }

    // The folders live in a file of their own. One an earlier version kept in the slip's
    // settings file is still found, and carried over the first time a folder is remembered;
    // the settings file itself is never touched.
    void fileDialogsOpenWhereTheUserLastWorked() {
        QTemporaryDir dir;
        const QString settings = dir.filePath(QStringLiteral("mivo_DUZIDOR.ini"));
        const QString earlier = dir.filePath(QStringLiteral("earlier"));
        QVERIFY(QDir().mkpath(earlier));
        const QByteArray slip =
            "[mv_DUZIDORprn]\r\nE_ZIP=123-4567\r\n[mivo_Folders]\r\nCsvImport=" +
            QUrl::toPercentEncoding(earlier, "/") + "\r\n";
        QFile f(settings);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(slip);
        f.close();

        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::CsvImport), earlier);
        // Nothing remembered: the documents folder, never the program's own folder.
        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::PdfSave), documents());

        // A folder whose name Shift-JIS cannot hold is kept all the same, for its use only.
        const QString saved = dir.filePath(QStringLiteral("送り状 한글 ①"));
        QVERIFY(QDir().mkpath(saved));
        mivo::rememberFolder(dir.path(), mivo::FolderUse::PdfSave,
                             saved + QStringLiteral("/slip.pdf"));
        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::PdfSave), saved);
        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::CsvImport), earlier);
        QCOMPARE(readAll(settings), slip);
        QVERIFY(QFileInfo::exists(dir.filePath(QString::fromLatin1(mivo::kFoldersFileName))));

        const QString orders = dir.filePath(QStringLiteral("orders"));
        QVERIFY(QDir().mkpath(orders));
        mivo::rememberFolder(dir.path(), mivo::FolderUse::CsvImport,
                             orders + QStringLiteral("/today.csv"));
        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::CsvImport), orders);
        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::PdfSave), saved);
        QCOMPARE(readAll(settings), slip);

        // A folder that has gone since: the documents folder again.
        QVERIFY(QDir(orders).removeRecursively());
        QCOMPARE(mivo::startFolder(dir.path(), mivo::FolderUse::CsvImport), documents());
    }

    void pdfSaveProposesTheFolderLastSavedIn() {
        nextPrinterPlatform() = std::make_unique<PdfDestinationPlatform>(nullptr);
        const QByteArray slip("[mv_DUZIDORprn]\r\nE_CUS=x\r\n");
        StartedWindow run({{QStringLiteral("mivo_DUZIDOR.ini"), slip}});
        TForm_Main* w = run.w.get();
        QStringList proposed;
        const QString saveIn = run.dir.filePath(QStringLiteral("送り状"));
        QVERIFY(QDir().mkpath(saveIn));
        PdfDestinationPlatform::setFileChooser([&](const QString& suggested) {
            proposed << suggested;
            return saveIn + QStringLiteral("/slip%1.pdf").arg(proposed.size());
        });
        for (int i = 0; i < 2; ++i) {
            mivo::MessageBox::queueAnswer(true);
            w->SpeedButton_F11->click();
        }
        PdfDestinationPlatform::setFileChooser({});
        QCOMPARE(errors(), QStringList());
        QCOMPARE(proposed.size(), 2);
        QCOMPARE(QFileInfo(proposed[0]).absolutePath(), documents());
        QVERIFY(QFileInfo(proposed[0]).fileName().startsWith(QStringLiteral("mivo_DUZIDOR_")));
        QCOMPARE(QFileInfo(proposed[1]).absolutePath(), saveIn);
        // Read at start and written at the end only.
        QCOMPARE(readAll(run.dir.filePath(QStringLiteral("mivo_DUZIDOR.ini"))), slip);
    }

    void previewGoesBesideTheWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QPoint>("expected");
        const QRect screen(0, 0, 1920, 1080);
        QTest::newRow("room on the right") << QRect(100, 50, 700, 650) << screen << QPoint(808, 50);
        QTest::newRow("room on the left only")
            << QRect(1100, 50, 700, 650) << screen << QPoint(1100 - 8 - 600, 50);
        QTest::newRow("no room: the wider side, on the screen")
            << QRect(300, 500, 700, 650) << QRect(0, 0, 1280, 1024) << QPoint(0, 324);
        QTest::newRow("second screen")
            << QRect(2000, 100, 700, 650) << QRect(1920, 0, 1920, 1080) << QPoint(2708, 100);
    }
    void previewGoesBesideTheWindow() {
        QFETCH(QRect, main);
        QFETCH(QRect, screen);
        QFETCH(QPoint, expected);
        QCOMPARE(mivo::besideWindow(main, QSize(600, 700), screen), expected);
    }

    void previewOpensBesideFitsTheFormAndClosesOnEscape() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Custo1->setFocus();
        QTRY_COMPARE(w->Panel_HelpMess->text(),
                     QStringLiteral("お届け先のおなまえを入力して下さい"));
        w->SpeedButton_F9Click();
        mivo::TForm_Preview* preview = w->Form_Preview;
        QVERIFY(preview->isVisible());
        QVERIFY(!preview->frameGeometry().intersects(w->frameGeometry()) ||
                !w->screen()->availableGeometry().contains(
                    w->frameGeometry().adjusted(0, 0, preview->width(), 0)));
        QVERIFY(w->Panel_HelpMess->text().startsWith(QStringLiteral("プレビュー")));

        // "全体" shows the form's boxes, larger than the whole sheet would be.
        const QRectF area = preview->fitArea();
        QVERIFY(area.width() < preview->image().width() / preview->scale());
        QVERIFY(area.height() * preview->scale() <= preview->height());

        QTest::keyClick(preview, Qt::Key_Escape);
        QVERIFY(!preview->isVisible());
        QCOMPARE(w->Panel_HelpMess->text(), QStringLiteral("お届け先のおなまえを入力して下さい"));
    }

    // A list or window beside the fields says what to do while it is open; the field's own
    // guidance comes back with the focus.
    void besideWindowsSetTheirGuidanceAndGiveItBack() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_tel->setFocus();
        QTRY_COMPARE(w->Panel_HelpMess->text(), QStringLiteral("お届け先のでんわを入力して下さい"));
        const QString own = w->Panel_HelpMess->text();
        QString whileChoosing;
        TForm_CsvImport::setFileChooser([&](const QString&) {
            whileChoosing = w->Panel_HelpMess->text();
            return QString(); // cancelled
        });
        w->SpeedButton_F5Click();
        TForm_CsvImport::setFileChooser(nullptr);
        QVERIFY2(whileChoosing.startsWith(QStringLiteral("CSV取込")), qPrintable(whileChoosing));
        QCOMPARE(w->Panel_HelpMess->text(), own);

        mivo::PickList::scripted() = [&](const QStringList&) {
            whileChoosing = w->Panel_HelpMess->text();
            return 1;
        };
        QCOMPARE(mivo::PickList::pick(w->Edit_Zip, {QStringLiteral("a"), QStringLiteral("b")},
                                      w->Panel_HelpMess),
                 1);
        mivo::PickList::scripted() = nullptr;
        QCOMPARE(whileChoosing, mivo::PickList::guidanceText());
        QCOMPARE(w->Panel_HelpMess->text(), own);
    }

    void firstStartSaysHowToRegisterASender() {
        StartedWindow run({}, false);
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors()[0].contains(QStringLiteral("my0.txt")), qPrintable(errors()[0]));
        QVERIFY2(errors()[0].endsWith(
                     QStringLiteral("\nご依頼主を入力して「ご依頼主登録」を押して下さい")),
                 qPrintable(errors()[0]));
    }
};

QTEST_MAIN(FirstDayTest)
#include "first_day_test.moc"
