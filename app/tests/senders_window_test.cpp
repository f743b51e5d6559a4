// The sender panel of the entry window: tabs load sender files, the register button writes them.
#include "window_fixture.h"

#include "platform/codepage.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>

namespace {

// Turns a UTF-8 literal into the cp932 bytes that sender and settings files hold, so the expected
// contents can be compared byte for byte.
QByteArray sjis(const char* utf8) {
    return QByteArray::fromStdString(cp932::fromUtf8(utf8));
}

// The order is postal code, address 1, address 2, name, phone, which is also the line order of a
// sender file, as the expected bytes below show.
QStringList senderFields(TForm_Main* w) {
    return {w->Edit_MyZip->text(), w->Edit_MyADD1->text(), w->Edit_MyADD2->text(),
            w->Edit_My->text(), w->Edit_MyTEL->text()};
}

// f needs at least five entries, in the order senderFields returns them.
void setSender(TForm_Main* w, const QStringList& f) {
    w->Edit_MyZip->setText(f[0]);
    w->Edit_MyADD1->setText(f[1]);
    w->Edit_MyADD2->setText(f[2]);
    w->Edit_My->setText(f[3]);
    w->Edit_MyTEL->setText(f[4]);
}

const QStringList kShop = {QStringLiteral("100-0001"), QStringLiteral("東京都千代田区"),
                           QStringLiteral("１－２－３"), QStringLiteral("ミボ商店"),
                           QStringLiteral("03-1111-2222")};

} // namespace

class SendersWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Font substitutions are registered once, before any window is built.
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // The ini holds a sender name, yet after start the fields show only my0.txt's two lines and
    // blanks, and no box appears.
    void startLoadsTheFirstSenderOverTheSettings() {
        StartedWindow run(
            {{QStringLiteral("mivo_DUZIDOR.ini"), sjis("[mv_DUZIDORprn]\r\nOP023My=前回\r\n")},
             {QStringLiteral("my0.txt"), sjis("100-0001\r\n東京都千代田区\r\n")}});
        QCOMPARE(senderFields(run.w.get()),
                 (QStringList{
                     QStringLiteral("100-0001"), QStringLiteral("東京都千代田区"), {}, {}, {}}));
        QVERIFY(mivo::MessageBox::shown().isEmpty());
    }

    void registerEmptySenderUnderThirdTab() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        // Tab index 2 reads and writes my2.txt.
        w->PageControl_My->setCurrentIndex(2);
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        QTest::mouseClick(w->BitBtn_My, Qt::LeftButton);
        // Empty fields are written as five empty lines, each ending in CRLF.
        QCOMPARE(run.file(QStringLiteral("my2.txt")), QByteArray("\r\n\r\n\r\n\r\n\r\n"));
        QCOMPARE(run.questions(), (QStringList{QStringLiteral("ご依頼主を登録しますか?"),
                                               QStringLiteral("ご依頼主を登録しました")}));
        // The guidance is reset, then entering the postal code gives its own.
        QVERIFY(w->Edit_MyZip->hasFocus());
        QCOMPARE(w->Panel_HelpMess->text(), QStringLiteral("ご依頼主の郵便番号を入力して下さい"));

        // Loading it back empties whatever is on screen.
        setSender(w, kShop);
        // Switching away and back reloads my2.txt, whose empty lines overwrite the kShop values.
        w->PageControl_My->setCurrentIndex(0);
        w->PageControl_My->setCurrentIndex(2);
        // QStringList(5) holds five empty strings.
        QCOMPARE(senderFields(w), QStringList(5));
    }

    void neverRegisteredTabKeepsTheSenderAndCopiesIt() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        setSender(w, kShop);
        mivo::MessageBox::clearScript();
        w->PageControl_My->setCurrentIndex(3);
        // Tab 3 has no my3.txt, so exactly one error box appears, naming the file's full path.
        QCOMPARE(mivo::MessageBox::shown().size(), 1);
        QCOMPARE(mivo::MessageBox::shown()[0].kind, mivo::MessageBox::Kind::Error);
        QVERIFY(mivo::MessageBox::shown()[0].text.contains(
            run.dir.filePath(QStringLiteral("my3.txt"))));
        // The tab switch still takes place, and the fields keep the sender already on screen.
        QCOMPARE(w->PageControl_My->currentIndex(), 3);
        QCOMPARE(senderFields(w), kShop);

        mivo::MessageBox::queueAnswer(true);
        w->BitBtn_My->click();
        // Registering creates the missing file in cp932, one CRLF-ended line per field in
        // senderFields order.
        QCOMPARE(run.file(QStringLiteral("my3.txt")),
                 sjis("100-0001\r\n東京都千代田区\r\n１－２－３\r\nミボ商店\r\n03-1111-2222\r\n"));
    }

    void badSenderFileChangesNoField() {
        StartedWindow run({{QStringLiteral("my1.txt"), QByteArray("1\r\n\x81\r\n")}});
        TForm_Main* w = run.w.get();
        setSender(w, kShop);
        w->PageControl_My->setCurrentIndex(1);
        // Every field stays as it was, even the postal code that the file's first line would have
        // set, so a failed load changes nothing on screen.
        QCOMPARE(senderFields(w), kShop);
        QCOMPARE(mivo::MessageBox::shown().size(), 1);
        QVERIFY(mivo::MessageBox::shown()[0].text.contains(QStringLiteral("my1.txt")));
    }

    void answeringNoWritesNothing() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->PageControl_My->setCurrentIndex(5); // reports the missing my5.txt
        w->Edit_G1->setFocus();
        mivo::MessageBox::clearScript();
        // No answer is queued after clearScript, so the confirmation is not accepted and it is the
        // only box shown.
        w->BitBtn_My->click();
        QCOMPARE(run.questions(), QStringList{QStringLiteral("ご依頼主を登録しますか?")});
        QVERIFY(!QFile::exists(run.dir.filePath(QStringLiteral("my5.txt"))));
        // Focus still moves to the postal code even though nothing was written.
        QVERIFY(w->Edit_MyZip->hasFocus());
    }

    // A sender field restored from a damaged file can hold a character Shift-JIS cannot: the
    // register names it and leaves the file alone instead of failing in the encoder.
    void unencodableFieldIsNamedAndNothingIsWritten() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        setSender(w, kShop);
        // U+FFFD has no cp932 form.
        w->Edit_My->setText(QStringLiteral("ミボ\uFFFD商店"));
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        w->BitBtn_My->click();
        QCOMPARE(run.questions(),
                 (QStringList{QStringLiteral("ご依頼主を登録しますか?"),
                              QStringLiteral("「\uFFFD」(U+FFFD) は送り状に使えない文字です。"
                                             "直してから登録してください")}));
        QCOMPARE(mivo::MessageBox::shown()[1].kind, mivo::MessageBox::Kind::Notice);
        // my0.txt still holds five empty lines, so nothing was written.
        QCOMPARE(run.file(QStringLiteral("my0.txt")), QByteArray("\r\n\r\n\r\n\r\n\r\n"));
        // Focus goes to the field that holds the character.
        QVERIFY(w->Edit_My->hasFocus());
    }

    void unwritableFolderShowsTheErrorOnly() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QFile plain(run.dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The current folder is set to a regular file, so writing plain/my0.txt fails.
        w->Label_CurrentDir = plain.fileName();
        w->Edit_G1->setFocus();
        w->Panel_HelpMess->setText(QStringLiteral("x"));
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        w->BitBtn_My->click();
        // Two boxes: the confirmation question and the write error.
        QCOMPARE(mivo::MessageBox::shown().size(), 2);
        QCOMPARE(mivo::MessageBox::shown()[1].kind, mivo::MessageBox::Kind::Error);
        QVERIFY(mivo::MessageBox::shown()[1].text.contains(plain.fileName() +
                                                           QStringLiteral("/my0.txt")));
        // Unlike a successful register, the help text and the focus stay unchanged.
        QCOMPARE(w->Panel_HelpMess->text(), QStringLiteral("x"));
        QVERIFY(w->Edit_G1->hasFocus());
        w->Label_CurrentDir = run.dir.path(); // let the end of the run save normally
    }

    void senderCheckBoxColours() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        const QColor normal = w->Edit_My->palette().color(QPalette::Base);
        // Unchecking greys the background of all five sender fields to 128, 128, 128.
        QTest::mouseClick(w->CheckBox_My, Qt::LeftButton);
        QVERIFY(!w->CheckBox_My->isChecked());
        for (QLineEdit* e :
             {w->Edit_MyZip, w->Edit_MyADD1, w->Edit_MyADD2, w->Edit_My, w->Edit_MyTEL})
            QCOMPARE(e->palette().color(QPalette::Base), QColor(128, 128, 128));
        QTest::mouseClick(w->CheckBox_Date_1, Qt::LeftButton); // re-applies, changes nothing
        QCOMPARE(w->Edit_My->palette().color(QPalette::Base), QColor(128, 128, 128));
        QTest::mouseClick(w->CheckBox_My, Qt::LeftButton);
        // Checking the box again restores the background recorded before.
        QCOMPARE(w->Edit_MyTEL->palette().color(QPalette::Base), normal);
        QTest::mouseClick(w->CheckBox_Date_1, Qt::LeftButton);
        QCOMPARE(w->Edit_MyTEL->palette().color(QPalette::Base), normal);
        // Edit_My's text colour is still expected to be the grey 128, 128, 128.
        QCOMPARE(w->Edit_My->palette().color(QPalette::Text), QColor(128, 128, 128));
    }
};

QTEST_MAIN(SendersWindowTest)
#include "senders_window_test.moc"
