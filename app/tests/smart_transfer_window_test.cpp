// おまかせ転送 in the running window: the recipient's block read out of a whole order mail, the
// memo left as pasted, and the guidance naming what was not found.
#include "window_fixture.h"

#include "widgets/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

class SmartTransferWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    void readsTheRecipientAndNamesWhatIsMissing() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_tel->setText(QStringLiteral("099-9999-9999"));
        const QString mail = QStringLiteral("【ご注文者】\n"
                                            "お名前：山田 花子 様\n"
                                            "〒150-0001 東京都渋谷区神宮前1-1-1\n"
                                            "電話番号：03-1111-2222\n"
                                            "【お届け先】\n"
                                            "〒１０５－００１１\n"
                                            "東京都港区芝公園4-2-8 芝公園レジデンス1203\n"
                                            "山田 太郎 様 🎁\n");
        w->Memo1->setPlainText(mail);

        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);

        QCOMPARE(w->Edit_Zip->text(), QStringLiteral("105-0011"));
        QCOMPARE(w->Edit_Add1->text(), QStringLiteral("東京都港区芝公園4-2-8"));
        QCOMPARE(w->Edit_Add2->text(), QStringLiteral("芝公園レジデンス1203"));
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("山田 太郎"));
        // the recipient gave no telephone: the old one is cleared, nothing is taken from the
        // orderer
        QCOMPARE(w->Edit_tel->text(), QString());
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送: でんわが見つかりませんでした。入力して下さい　"
                                "送り状に使えない文字を除いて転送しました: 🎁"));
        QCOMPARE(w->Memo1->toPlainText(), mail);
        QCOMPARE(QApplication::focusWidget(), w->Edit_Zip);
        QVERIFY(run.questions().isEmpty());
    }

    // The date and the goods go into their fields; the time slot into the slip type's set when
    // it offers it, else the guidance names it.
    void deliveryWishFollowsTheSlipTypesTimeSlots() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Memo1->setPlainText(QStringLiteral("お届け先\n〒105-0011 東京都港区芝公園4-2-8\n"
                                              "山田 太郎 様\n03-1234-5678\n"
                                              "品名：りんごジュース 1L×6本\n"
                                              "お届け希望日：12月20日　14-16時\n"));
        w->ComboBox_SEL->setCurrentIndex(0); // the six-slot set: no 14-16
        w->ComboBox_SELChange();
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(w->Edit_de_date1->text(), QStringLiteral("12"));
        QCOMPARE(w->Edit_de_date2->text(), QStringLiteral("20"));
        QCOMPARE(w->Edit_G1->text(), QStringLiteral("りんごジュース 1L×6本"));
        QVERIFY(!w->CheckBox_t3->isChecked());
        QVERIFY(w->Panel_HelpMess->text().contains(
            QStringLiteral("ご希望時間帯「14-16時」はこの送り状にありません")));

        w->ComboBox_SEL->setCurrentIndex(1); // ﾕ00720: the seven-slot set
        w->ComboBox_SELChange();
        w->CheckBox_t71->setChecked(true);
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QVERIFY(w->CheckBox_t73->isChecked());
        QVERIFY(!w->CheckBox_t71->isChecked());
        QCOMPARE(w->Panel_HelpMess->text(),
                 QStringLiteral("おまかせ転送しました。内容を確かめて下さい"));
    }

    void withoutUsableTextTheFieldsStay() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        w->Edit_Custo1->setText(QStringLiteral("前の人"));
        w->Memo1->setPlainText(QStringLiteral("\n  \nhttps://example.jp/\n"));
        QTest::mouseClick(w->BitBtn_Smart, Qt::LeftButton);
        QCOMPARE(run.questions(), QStringList{QStringLiteral("転送テキストがありません")});
        QCOMPARE(w->Edit_Custo1->text(), QStringLiteral("前の人"));
    }
};

QTEST_MAIN(SmartTransferWindowTest)
#include "smart_transfer_window_test.moc"
