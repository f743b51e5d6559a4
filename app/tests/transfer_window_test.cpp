// The transfer memo and its buttons in the running window: paste, click, read the fields.
#include "window_fixture.h"

#include "widgets/fonts.h"

#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QColor kSilver(0xC0, 0xC0, 0xC0);

void paste(QPlainTextEdit* memo, const QString& text) {
    QApplication::clipboard()->setText(text);
    memo->setFocus(Qt::MouseFocusReason);
    memo->paste();
}

QColor memoColour(const QPlainTextEdit* memo) {
    return memo->palette().color(QPalette::Base);
}

} // namespace

class TransferWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    void pasteAndClickFillsTheRecipient() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Add1->setText(QStringLiteral("前の住所"));
        paste(w->Memo1, QStringLiteral("〒１０５－００１１\n"
                                       "東京都\n"
                                       "港区芝公園４丁目２－８　芝公園レジデンス１２０３号室\n"
                                       "山田　太郎　様\n"
                                       "TEL：03−1234−5678\n"
                                       "taro@example.co.jp\n"));
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("テキストを貼り付けることができます　７行以内に収めてください"));
        QVERIFY(memoColour(w->Memo1) != kSilver);

        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);

        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("105-0011"));
        QCOMPARE(w->Edit_Add1->text(),
                 QStringLiteral("東京都港区芝公園４丁目２－８　芝公園レジデンス１２０３号室"));
        QCOMPARE(w->Edit_Add2->text(), QString());
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田　太郎"));
        QCOMPARE(w->Edit_tel->text(), QStringLiteral("03-1234-5678"));
        QCOMPARE(QApplication::focusWidget(), w->Edit_Zip);
        // The address is over 40 bytes: the warning is refreshed at the end of the transfer.
        QCOMPARE(
            w->Label_Warning->text(),
            QStringLiteral("警告:おところ①の文字数が多すぎます。　おところ②へ分割してください"));
        QCOMPARE(w->Memo1->toPlainText().split(QLatin1Char('\n')).size(), 7);
        QVERIFY(run.questions().isEmpty());
    }

    void emptyMemoGivesTheMessageAndKeepsTheFields() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Zip->setText(QStringLiteral("111-2222"));
        w->Edit_Custo1->setText(QStringLiteral("前の人"));
        for (const QString& text : {QString(), QStringLiteral("\n\n  \nhttps://example.jp/\n")}) {
            mivo::MessageBox::clearScript();
            w->Memo1->setPlainText(text);
            QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
            QCOMPARE(run.questions(), QStringList{QStringLiteral("転送テキストがありません")});
            QCOMPARE(mivo::MessageBox::shown().first().kind, mivo::MessageBox::Kind::Notice);
            QCOMPARE(w->Edit_Zip->text(), QStringLiteral("111-2222"));
            QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("前の人"));
            QCOMPARE(w->Memo1->toPlainText(), QString());
            QCOMPARE(memoColour(w->Memo1), kSilver);
        }
    }

    void memoColourAndClear() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QCOMPARE(memoColour(w->Memo1), kSilver);
        w->Memo1->setPlainText(QStringLiteral("\n")); // only a line break: not empty
        QVERIFY(memoColour(w->Memo1) != kSilver);
        w->Memo1->setPlainText(QStringLiteral("山田"));
        QTest::mouseClick(w->BitBtn_MemoCLS, Qt::LeftButton);
        QCOMPARE(w->Memo1->toPlainText(), QString());
        QCOMPARE(memoColour(w->Memo1), kSilver);
    }

    void charactersShiftJisCannotHoldAreNamed() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        paste(w->Memo1,
              QStringLiteral("〒150-0002\n伊藤 さくら 🌸 様\n東京都渋谷区渋谷２丁目２１－１"));
        QTest::mouseClick(w->BitBtn_1, Qt::LeftButton);
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("伊藤 さくら"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都渋谷区渋谷２丁目２１－１"));
        QVERIFY2(w->Panel_HelpMess->text().contains(QStringLiteral("🌸")),
                 qPrintable(w->Panel_HelpMess->text()));
    }
};

QTEST_MAIN(TransferWindowTest)
#include "transfer_window_test.moc"
