// Start-up and shutdown in a private working folder: what the settings file restores, what the
// end of a run writes, and a second start of the program.
#include "window_fixture.h"

#include "platform/codepage.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "../../platform/tests/file_fixtures.h"

#include <sys/stat.h>

namespace {

// Turns UTF-8 text into the code page 932 (Shift-JIS) bytes that the settings file holds, so that
// expected file contents can be built from readable literals, e.g. sjis("山田") for the E_CUS value.
QByteArray sjis(const char* utf8) {
    return QByteArray::fromStdString(cp932::fromUtf8(utf8));
}

} // namespace

// Each private slot is one Qt Test case, run in declaration order, and each builds its own
// StartedWindow with its own window and working folder; the _data slots feed rows to the slot of
// the same name.
class StartupTest : public QObject {
    Q_OBJECT
private slots:
    // Font substitutions are registered once, before any window is built, so every case starts
    // with the same font fallbacks.
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // The folder starts with no files at all: there is no settings file and no first sender
    // my0.txt, so the defaults show and the first save is checked byte for byte.
    void firstRunInEmptyFolder() {
        StartedWindow run({}, false);
        TForm_Main* w = run.w.get();
        QCOMPARE(w->windowTitle(), QStringLiteral("mivo　送り状印刷　< ゆうパック　> ver1.10"));
        QCOMPARE(w->Label_CurrentDir, run.dir.path());
        QCOMPARE(w->ComboBox_SEL->currentIndex(), 0);
        // Index 1 is the print size used when no settings name one, as the settingsRead rows that
        // omit Addr_Font also show.
        QCOMPARE(w->ComboBox_FontSize->currentIndex(), 1);
        // The slip type's registration replaces the settings file's -1: no section, printer 0.
        QCOMPARE(w->Label_PrinterIndex, QStringLiteral("0"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("0"));
        QCOMPARE(w->Edit_Zip->text(), QString());
        // With nothing restored, the ship date is today and both the date and sender check boxes
        // start checked.
        QCOMPARE(w->DateTimePicker_1->date(), QDate::currentDate());
        QVERIFY(w->CheckBox_Date_1->isChecked() && w->CheckBox_My->isChecked());
        // The missing first sender is reported once; start-up stops before the focus step.
        QCOMPARE(mivo::MessageBox::shown().size(), 1);
        QCOMPARE(mivo::MessageBox::shown()[0].kind, mivo::MessageBox::Kind::Error);
        QVERIFY(mivo::MessageBox::shown()[0].text.contains(
            run.dir.filePath(QStringLiteral("my0.txt"))));
        QCOMPARE(w->Panel_HelpMess->text(), QString());
        // Starting writes nothing; the settings file only appears when the run ends.
        QVERIFY(!QFile::exists(run.dir.filePath(QStringLiteral("mivo_DUZIDOR.ini"))));

        // The full-width digits and dash saved here come back as ASCII "100-0001", while the name
        // is saved as Shift-JIS bytes; every key is written in a fixed order with CRLF line ends,
        // even when its field is empty.
        w->Edit_Zip->setText(QStringLiteral("１００－０００１"));
        w->Edit_Custo1->setText(QStringLiteral("山田　太郎"));
        w->Edit_MyTEL->setText(QStringLiteral("03-1111-2222"));
        run.end();
        QCOMPARE(
            run.file(QStringLiteral("mivo_DUZIDOR.ini")),
            QByteArray("[mv_DUZIDORprn]\r\nAddr_Font=1\r\nE_ZIP=100-0001\r\nE_AD1=\r\nE_AD2=\r\n"
                       "E_CUS=") +
                sjis("山田　太郎") +
                QByteArray("\r\nE_TEL=\r\nE_G1=\r\nE_G2=\r\nE_G3=\r\nOP023My=\r\n"
                           "OP023MyZip=\r\nOP023MyADD1=\r\nOP023MyADD2=\r\n"
                           "OP023MyTEL=03-1111-2222\r\nComboBox_SEL=0\r\n"));
    }

    // A save followed by a restore: the slip fields and slip type come back on the next start, but
    // the time-slot boxes and the delivery day do not, and saving again gives the same bytes.
    void nextRunRestoresTheSlipButNotTheChoices() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Add1->setText(QStringLiteral("東京都千代田区"));
        w->Edit_G3->setText(QStringLiteral("りんご"));
        w->Edit_My->setText(QStringLiteral("ミボ商店"));
        w->ComboBox_SEL->setCurrentIndex(4);
        // The change handler is called by hand after the index is set, so that the slip type's
        // dependent widgets follow it as they would after a user's choice.
        w->ComboBox_SELChange();
        w->CheckBox_t73->setChecked(true);
        w->CheckBox_n2->setChecked(true);
        w->Edit_de_date1->setText(QStringLiteral("12"));
        // Destroying the window ends the run and writes the settings file; its bytes are the
        // baseline that the second run's save must reproduce.
        run.w.reset();
        const QByteArray saved = run.file(QStringLiteral("mivo_DUZIDOR.ini"));

        // Without a readable first sender the sender of the last run stays on screen.
        QVERIFY(QFile::remove(run.dir.filePath(QStringLiteral("my0.txt"))));
        // The new window starts in the same working folder and reads the file that was just saved.
        run.w = std::make_unique<TForm_Main>();
        run.w->show();
        w = run.w.get();
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都千代田区"));
        QCOMPARE(w->Edit_G3->text(), QStringLiteral("りんご"));
        QCOMPARE(w->Edit_My->text(), QStringLiteral("ミボ商店"));
        QCOMPARE(w->ComboBox_SEL->currentIndex(), 4);
        QVERIFY(w->GroupBox_Time7->isVisible() && !w->GroupBox_Time6->isVisible());
        QVERIFY(!w->CheckBox_t73->isChecked() && !w->CheckBox_n2->isChecked());
        QCOMPARE(w->Edit_de_date1->text(), QString());
        run.end();
        QCOMPARE(run.file(QStringLiteral("mivo_DUZIDOR.ini")), saved);
    }

    // Rows cover section and key names matched without regard to letter case and with blanks
    // trimmed, a quoted full-width zip read as "123", a slip type of 9 falling back to 0, a print
    // size of 7 leaving no entry selected (-1), and text that is not a plain number: "x" leaves
    // the print size at 1, while "0x3" yields slip type 3.
    void settingsRead_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<int>("slip");
        QTest::addColumn<int>("fontSize");
        // The offsets read here are replaced by the slip type's registration (none: "0").
        QTest::addColumn<QString>("top");
        QTest::newRow("as the program writes it")
            << QByteArray("[mv_DUZIDORprn]\r\nE_ZIP=123-4567\r\nComboBox_SEL=2\r\nAddr_Font=2\r\n"
                          "mv_DUZIDORprn_Top=5\r\n")
            << "123-4567" << 2 << 2 << "0";
        QTest::newRow("other letter case, blanks around =")
            << QByteArray("[MV_duzidorPRN]\r\n  e_zip =  123-4567 \r\nCOMBOBOX_SEL = 2\r\n"
                          " addr_font= 2\r\nMV_DUZIDORPRN_TOP =5\r\n")
            << "123-4567" << 2 << 2 << "0";
        QTest::newRow("full-width zip, quoted")
            << sjis("[mv_DUZIDORprn]\r\nE_ZIP=\"１２３\"\r\n") << "123" << 0 << 1 << "0";
        QTest::newRow("slip type 9 starts on the first")
            << QByteArray("[mv_DUZIDORprn]\r\nComboBox_SEL=9\r\n") << "" << 0 << 1 << "0";
        QTest::newRow("print size 7 selects none")
            << QByteArray("[mv_DUZIDORprn]\r\nAddr_Font=7\r\n") << "" << 0 << -1 << "0";
        QTest::newRow("numbers that are not numbers")
            << QByteArray("[mv_DUZIDORprn]\r\nAddr_Font=x\r\nComboBox_SEL=0x3\r\n"
                          "mv_DUZIDORprn_Top=1.5\r\n")
            << "" << 3 << 1 << "0";
    }
    // Whatever was read is what the end of the run writes back, e.g. the "print size 7" row saves
    // "Addr_Font=-1" and "ComboBox_SEL=0".
    void settingsRead() {
        QFETCH(QByteArray, content);
        QFETCH(QString, zip);
        QFETCH(int, slip);
        QFETCH(int, fontSize);
        QFETCH(QString, top);
        StartedWindow run({{QStringLiteral("mivo_DUZIDOR.ini"), content}});
        QCOMPARE(run.w->Edit_Zip->text(), zip);
        QCOMPARE(run.w->ComboBox_SEL->currentIndex(), slip);
        QCOMPARE(run.w->ComboBox_FontSize->currentIndex(), fontSize);
        QCOMPARE(run.w->Label_Prn_Top->text(), top);
        run.end();
        const QByteArray saved = run.file(QStringLiteral("mivo_DUZIDOR.ini"));
        QVERIFY(saved.contains("\r\nAddr_Font=" + QByteArray::number(fontSize) + "\r\n"));
        QVERIFY(saved.contains("ComboBox_SEL=" + QByteArray::number(slip) + "\r\n"));
    }

    // A file whose lines end in lone CRs, including its last byte, is read normally; the save
    // keeps those bytes unchanged at its start, adds the new E_AD1 value after them, and asks
    // nothing.
    void settingsWhoseLastByteIsALoneCrAreSaved() {
        const QByteArray content("[mv_DUZIDORprn]\rE_ZIP=123-4567\rComboBox_SEL=2\r");
        StartedWindow run({{QStringLiteral("mivo_DUZIDOR.ini"), content}});
        QCOMPARE(run.w->Edit_Zip->text(), QStringLiteral("123-4567"));
        run.w->Edit_Add1->setText(QStringLiteral("東京都"));
        run.end();
        QCOMPARE(run.questions(), QStringList());
        const QByteArray saved = run.file(QStringLiteral("mivo_DUZIDOR.ini"));
        QVERIFY(saved.startsWith(content));
        QVERIFY(saved.contains("E_AD1=" + sjis("東京都") + "\r\n"));
    }

    // Two values hold bytes that are not Shift-JIS. Only those two are emptied, both named in one
    // message in the order OP023My, E_AD1, while E_CUS, ComboBox_SEL and E_ZIP load as usual.
    void valuesThatAreNotShiftJisCostOnlyThemselves() {
        const QByteArray content =
            QByteArray("[mv_DUZIDORprn]\r\nE_AD1=\x81\x20"
                       "bad\r\n") +
            sjis("E_CUS=山田\r\n") +
            QByteArray("OP023My=\x82\r\nComboBox_SEL=2\r\nE_ZIP=123-4567\r\n");
        StartedWindow run({{QStringLiteral("mivo_DUZIDOR.ini"), content}});
        TForm_Main* w = run.w.get();
        const QString path = run.dir.filePath(QStringLiteral("mivo_DUZIDOR.ini"));
        QCOMPARE(run.questions(),
                 QStringList{path + QStringLiteral(" の OP023My, E_AD1 の値は Shift-JIS ではない"
                                                   "ため、空にしました")});
        QCOMPARE(w->Edit_Add1->text(), QString());
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田"));
        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("123-4567"));
        QCOMPARE(w->ComboBox_SEL->currentIndex(), 2);

        // A slip typed afterwards is saved, and the file is clean again.
        w->Edit_Add1->setText(QStringLiteral("東京都"));
        // The queued yes answers the question that the F11 handler asks, which is the second
        // recorded question checked below.
        mivo::MessageBox::queueAnswer(true);
        w->SpeedButton_F11Click(); // the print no longer trips over the restored text
        run.end();
        const QByteArray saved = run.file(QStringLiteral("mivo_DUZIDOR.ini"));
        QVERIFY(saved.contains("\r\nE_AD1=" + sjis("東京都") + "\r\n"));
        // The emptied OP023My is saved empty and E_CUS keeps its good value, so every value in the
        // rewritten file is Shift-JIS again.
        QVERIFY(saved.contains("\r\nOP023My=\r\n"));
        QVERIFY(saved.contains("\r\nE_CUS=" + sjis("山田") + "\r\n"));
        QCOMPARE(run.questions().size(), 2);
        QCOMPARE(run.questions()[1], QStringLiteral("印刷しますか?"));
    }

    // Three entries that exist but cannot be read as a settings file: a directory, a FIFO, and a
    // regular file of 17 << 20 bytes (17 MB).
    void settingsFileThatCannotBeRead_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a FIFO, which must not hang start-up") << "fifo";
        QTest::newRow("too large") << "large";
    }
    void settingsFileThatCannotBeRead() {
        QFETCH(QString, what);
        const QString name = QStringLiteral("mivo_DUZIDOR.ini");
        // The third argument prepares the folder before the window starts, so the unreadable entry
        // is already in place when the settings are read.
        StartedWindow run({}, true, [&](const QDir& d) {
            const QByteArray p = QFile::encodeName(d.filePath(name));
            if (what == QLatin1String("folder"))
                QVERIFY(d.mkdir(name));
            else if (what == QLatin1String("fifo"))
                QCOMPARE(::mkfifo(p.constData(), 0600), 0);
            else {
                QFile f(d.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.resize(17 << 20)); // over 16 MB
            }
        });
        TForm_Main* w = run.w.get();
        const QString path = run.dir.filePath(name);
        // Exactly one message is recorded: the read failure, with the path and then a reason in
        // parentheses.
        QCOMPARE(run.questions().size(), 1);
        QVERIFY2(run.questions()[0].startsWith(path + QStringLiteral(" を読み込めません (")),
                 qPrintable(run.questions()[0]));
        // Every later step of start-up ran: keys, slip type with its time slots, printer lines.
        QCOMPARE(w->SpeedButton_F2->text(), QStringLiteral("中止"));
        QVERIFY(w->SpeedButton_F2->isEnabled() && w->SpeedButton_F11->isEnabled());
        QVERIFY(!w->SpeedButton_F1->isEnabled());
        QCOMPARE(w->ComboBox_SEL->currentIndex(), 0);
        QCOMPARE(w->ComboBox_FontSize->currentIndex(), 1);
        QVERIFY(w->GroupBox_Time6->isVisible() != w->GroupBox_Time7->isVisible());
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("0"));
        QVERIFY(w->Edit_Zip->hasFocus());

        // The end of the run leaves it as it was.
        w->Edit_Zip->setText(QStringLiteral("1"));
        // The save at the end leaves the entry as it was, whether a directory, a large file of
        // unchanged size or a FIFO, and adds no second message.
        run.end();
        const QFileInfo after(path);
        QVERIFY(what != QLatin1String("folder") || after.isDir());
        QVERIFY(what != QLatin1String("large") || after.size() == (17 << 20));
        if (what == QLatin1String("fifo")) {
            struct stat st {};
            QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
        }
        QCOMPARE(run.questions().size(), 1);
    }

    // Four save failures, each reported as the full path followed by "に書き込めません" and a reason in
    // parentheses.
    void saveFailuresNameTheFileAndTheReason() {
        const QString name = QStringLiteral("mivo_DUZIDOR.ini");
        {
            // A character the entry checks would have refused reaches the field some other
            // way: it keeps the old value, every other key is saved.
            StartedWindow run({{name, QByteArray("[mv_DUZIDORprn]\r\nE_CUS=old\r\n")}});
            run.w->Edit_Custo1->setText(QStringLiteral("山田♥"));
            run.w->Edit_Zip->setText(QStringLiteral("100-0001"));
            // Only E_CUS keeps its old value "old"; E_ZIP is still saved with the new value.
            run.end();
            QCOMPARE(run.questions(),
                     QStringList{run.dir.filePath(name) +
                                 QStringLiteral(" に書き込めません (E_CUS の U+2665 \"♥\" は"
                                                " Shift-JIS で表せません)")});
            const QByteArray saved = run.file(name);
            QVERIFY(saved.contains("\r\nE_CUS=old\r\n") && saved.contains("E_ZIP=100-0001"));
        }
        {
            // The 3000-character address makes the file larger than the 1000-byte limit that is in
            // force only while end() runs; no file is left behind afterwards.
            StartedWindow run;
            run.w->Edit_Add1->setText(QString(3000, QLatin1Char('x')));
            {
                // Past the limit the write fails like a full disk instead of the process dying.
                const fixtures::FileSizeLimit limit(1000);
                run.end();
            }
            QCOMPARE(run.questions(),
                     QStringList{
                         run.dir.filePath(name) +
                         QStringLiteral(" に書き込めません (ファイルの大きさが上限を超えます)")});
            QVERIFY(!QFile::exists(run.dir.filePath(name)));
        }
        {
            StartedWindow run({{name, QByteArray("[mv_DUZIDORprn]\r\n")}});
            // An owner-read-only file makes the save fail with a read-only reason, and its content
            // stays exactly as it was.
            QVERIFY(QFile::setPermissions(run.dir.filePath(name), QFile::ReadOwner));
            run.w->Edit_Zip->setText(QStringLiteral("1"));
            run.end();
            QCOMPARE(run.questions(),
                     QStringList{run.dir.filePath(name) +
                                 QStringLiteral(" に書き込めません (読み取り専用のファイルです)")});
            QCOMPARE(run.file(name), QByteArray("[mv_DUZIDORprn]\r\n"));
        }
        {
            StartedWindow run;
            // A "folder" whose parent is a regular file cannot be written, even by root.
            QFile plain(run.dir.filePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
            // Pointing Label_CurrentDir below a regular file makes the save target unreachable;
            // the message names the full path under "plain/sub".
            run.w->Label_CurrentDir = plain.fileName() + QStringLiteral("/sub");
            run.end();
            QCOMPARE(
                run.questions(),
                QStringList{
                    plain.fileName() + QStringLiteral("/sub/") + name +
                    QStringLiteral(" に書き込めません (途中のフォルダがフォルダではありません)")});
        }
    }

    void leftoversOfCutShortSavesAreRemovedAtStart() {
        const QStringList old = {QStringLiteral(".mivo_DUZIDOR.ini.mivo-tmp.Ab12Cd"),
                                 QStringLiteral(".my3.txt.mivo-tmp.zzzzzz"),
                                 QStringLiteral(".mivo_a500.ini.mivo-tmp.zzzzzz"),
                                 QStringLiteral(".mivo_csvmap.ini.mivo-tmp.zzzzzz"),
                                 QStringLiteral(".notes.txt.mivo-tmp.zzzzzz")};
        const QString young = QStringLiteral(".my4.txt.mivo-tmp.zzzzzz");
        StartedWindow run({}, true, [&](const QDir& dir) {
            for (const QString& name : old + QStringList{young}) {
                QFile f(dir.filePath(name));
                QVERIFY(f.open(QIODevice::WriteOnly) && f.write("half") == 4);
                f.close();
                // Every name except the young one is passed to fixtures::age, so only the young
                // file keeps its fresh timestamp.
                if (name != young)
                    fixtures::age(QFile::encodeName(dir.filePath(name)).toStdString());
            }
        });
        // Hidden files are listed too and the list is sorted by name; my0.txt is the first sender
        // file that the fixture writes.
        const QStringList left =
            QDir(run.dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        QCOMPARE(left, (QStringList{young, QStringLiteral(".notes.txt.mivo-tmp.zzzzzz"),
                                    QStringLiteral("my0.txt")}));
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(StartupTest)
#include "startup_test.moc"
