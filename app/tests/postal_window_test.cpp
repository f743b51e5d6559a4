// Postal codes in the running window, on the small fixture dictionary: the fill on leaving a
// code field (never over typed text), F3 and F4, the question before a print whose code and
// address disagree, and the mark after a transfer.
#include "window_fixture.h"

#include "app/pick_list.h"
#include "printer/fake_platform.h"
#include "widgets/fonts.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using mivo::MessageBox;
using mivo::PickList;

namespace {

postal::Loading fixtureDictionary() {
    static const postal::Loading loading =
        postal::loadAsync({POSTAL_FIXTURES "/towns.zipcode", POSTAL_FIXTURES "/offices.zipcode"});
    return loading;
}

// A started window with the fixture dictionary and a one-printer print system.
struct PostalWindow {
    mvprn::FakePrinterPlatform* printer;
    std::unique_ptr<StartedWindow> run;
    TForm_Main* w;
    QStringList picks; // the lists the pick list was asked to show

    PostalWindow() {
        auto platform = mvprn::FakePrinterPlatform::withOnePrinter({600, 600}, std::nullopt);
        printer = platform.get();
        nextPrinterPlatform() = std::move(platform);
        run = std::make_unique<StartedWindow>();
        w = run->w.get();
        w->setPostalDictionary(fixtureDictionary());
        PickList::scripted() = nullptr;
        // Out of the code field it starts in, before the tests fill it.
        w->Edit_Custo1->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
    ~PostalWindow() { PickList::scripted() = nullptr; }

    // The pick list answers with index (-1: closed), after running meanwhile.
    void answerPick(int index, std::function<void()> meanwhile = {}) {
        PickList::scripted() = [this, index, meanwhile](const QStringList& items) {
            picks << items;
            if (meanwhile)
                meanwhile();
            return index;
        };
    }
    // Leaves a code field with Enter, as the user does, and lets the queued fill run.
    static void leaveWithEnter(QLineEdit* zip) {
        zip->setFocus(Qt::TabFocusReason);
        QTest::keyClick(zip, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void setRecipient(const QString& zip, const QString& add1, const QString& add2 = {}) {
        w->Edit_Zip->setText(zip);
        w->Edit_Add1->setText(add1);
        w->Edit_Add2->setText(add2);
    }
};

QColor base(const QLineEdit* e) {
    return e->palette().color(QPalette::Base);
}

} // namespace

class PostalWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    void leavingTheCodeFillsAnEmptyAddressOnly_data() {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("typed"); // Edit_Add1 before
        QTest::addColumn<int>("pick");      // answer of the pick list, -2: none is shown
        QTest::addColumn<QString>("add1");  // Edit_Add1 after
        QTest::newRow("one address") << "100-0005"
                                     << "" << -2 << "東京都千代田区丸の内";
        QTest::newRow("full-width code") << "１００００１３"
                                         << "" << -2 << "東京都千代田区霞が関";
        QTest::newRow("typed text stays") << "100-0005"
                                          << "大阪府大阪市北区" << -2 << "大阪府大阪市北区";
        QTest::newRow("blank typed stays") << "100-0005"
                                           << "　" << -2 << "　";
        QTest::newRow("unknown code") << "999-9999"
                                      << "" << -2 << "";
        QTest::newRow("not a code") << "12345"
                                    << "" << -2 << "";
        QTest::newRow("several, second picked") << "003-0022"
                                                << "" << 1 << "北海道札幌市白石区南郷通南";
        QTest::newRow("several, none picked") << "003-0022"
                                              << "" << -1 << "";
        QTest::newRow("office") << "100-8111"
                                << "" << -2 << "東京都千代田区千代田１－１";
    }
    void leavingTheCodeFillsAnEmptyAddressOnly() {
        QFETCH(QString, zip);
        QFETCH(QString, typed);
        QFETCH(int, pick);
        QFETCH(QString, add1);
        PostalWindow p;
        p.answerPick(pick);
        p.setRecipient(zip, typed);
        PostalWindow::leaveWithEnter(p.w->Edit_Zip);
        QCOMPARE(p.w->Edit_Add1->text(), add1);
        QCOMPARE(p.picks.isEmpty(), pick == -2);
        // Enter went on to the address, caret after the town: only the block number to type.
        QCOMPARE(QApplication::focusWidget(), p.w->Edit_Add1);
        QCOMPARE(p.w->Edit_Add1->cursorPosition(), static_cast<int>(add1.size()));
    }

    void aPickNeverReplacesTextTypedMeanwhile() {
        PostalWindow p;
        p.answerPick(0, [&] { p.w->Edit_Add1->setText(QStringLiteral("札幌市")); });
        p.setRecipient(QStringLiteral("0030022"), {});
        PostalWindow::leaveWithEnter(p.w->Edit_Zip);
        QCOMPARE(p.picks, (QStringList{QStringLiteral("北海道札幌市白石区南郷通"),
                                       QStringLiteral("北海道札幌市白石区南郷通南")}));
        QCOMPARE(p.w->Edit_Add1->text(), QStringLiteral("札幌市"));
    }

    void theSenderCodeFillsTheSenderAddress() {
        PostalWindow p;
        p.w->Edit_MyZip->setText(QStringLiteral("248-0005"));
        p.w->Edit_MyADD1->clear();
        PostalWindow::leaveWithEnter(p.w->Edit_MyZip);
        QCOMPARE(p.w->Edit_MyADD1->text(), QStringLiteral("神奈川県鎌倉市雪ノ下"));
        QCOMPARE(p.w->Edit_Add1->text(), QString()); // the recipient is not touched
    }

    void f3AndF4LookUpOnDemandWithoutOverwriting() {
        PostalWindow p;
        QCOMPARE(p.w->SpeedButton_F3->text(), QStringLiteral("住所検索"));
        QCOMPARE(p.w->SpeedButton_F4->text(), QStringLiteral("〒検索"));
        QVERIFY(p.w->SpeedButton_F3->isEnabled() && p.w->SpeedButton_F4->isEnabled());

        // F3 in the second address line: code -> address, then the focus on the filled line.
        p.setRecipient(QStringLiteral("1000005"), {});
        p.w->Edit_Add2->setFocus();
        QTest::keyClick(p.w->Edit_Add2, Qt::Key_F3);
        QCOMPARE(p.w->Edit_Add1->text(), QStringLiteral("東京都千代田区丸の内"));
        QCOMPARE(QApplication::focusWidget(), p.w->Edit_Add1);

        // F4: address -> code into an empty code field; several codes give the list.
        p.setRecipient({}, QStringLiteral("札幌市白石区南郷通"), QStringLiteral("1-2"));
        p.answerPick(1);
        QTest::keyClick(p.w->Edit_Add1, Qt::Key_F4);
        QCOMPARE(p.picks, (QStringList{QStringLiteral("〒003-0022　北海道札幌市白石区南郷通"),
                                       QStringLiteral("〒003-0023　北海道札幌市白石区南郷通")}));
        QCOMPARE(p.w->Edit_Zip->text(), QStringLiteral("003-0023"));

        // A code already typed stays; the guidance line names the address's code.
        p.setRecipient(QStringLiteral("100-0005"), QStringLiteral("千代田区霞ヶ関1-2"));
        QTest::mouseClick(p.w->SpeedButton_F4, Qt::LeftButton);
        QCOMPARE(p.w->Edit_Zip->text(), QStringLiteral("100-0005"));
        QCOMPARE(p.w->Panel_HelpMess->text(),
                 QStringLiteral("東京都千代田区霞が関 の郵便番号は 〒100-0013 です"));
        // F3 with an address typed: left as it is, the guidance line says they disagree.
        QTest::mouseClick(p.w->SpeedButton_F3, Qt::LeftButton);
        QCOMPARE(p.w->Edit_Add1->text(), QStringLiteral("千代田区霞ヶ関1-2"));
        QCOMPARE(
            p.w->Panel_HelpMess->text(),
            QStringLiteral("郵便番号と住所が一致しません（〒100-0005 は 東京都千代田区丸の内）"));

        // In the sender block the keys work on the sender's fields.
        p.w->Edit_MyZip->clear();
        p.w->Edit_MyADD1->setText(QStringLiteral("鎌倉市雪の下2-1"));
        p.w->Edit_MyADD1->setFocus();
        QTest::keyClick(p.w->Edit_MyADD1, Qt::Key_F4);
        QCOMPARE(p.w->Edit_MyZip->text(), QStringLiteral("248-0005"));

        // F4 in the date picker opens its calendar and looks nothing up.
        p.w->Edit_MyZip->clear();
        p.w->DateTimePicker_1->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QTRY_VERIFY(p.w->DateTimePicker_1->calendarWidget()->isVisible());
        QVERIFY(p.w->Edit_MyZip->text().isEmpty());
        p.w->DateTimePicker_1->calendarWidget()->window()->close();
    }

    void f11AsksBeforeADisagreementAndNoGoesBack_data() {
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("add1");
        QTest::addColumn<QString>("question"); // empty: only the print question
        QTest::addColumn<QString>("back");     // the field No goes to
        QTest::newRow("agree") << "100-0005"
                               << "千代田区丸之内一丁目1"
                               << ""
                               << "Edit_G1";
        QTest::newRow("disagree")
            << "100-0005"
            << "東京都港区芝公園1-2"
            << "郵便番号と住所が一致しません（〒100-0005 は 東京都千代田区丸の内）。"
               "このまま印刷しますか?"
            << "Edit_Add1";
        QTest::newRow("several addresses")
            << "029-5506"
            << "岩手県和賀郡西和賀町湯之沢33地割"
            << "郵便番号と住所が一致しません（〒029-5506 は "
               "岩手県和賀郡西和賀町湯之沢３１地割、岩手県和賀郡西和賀町湯之沢３２地割）。"
               "このまま印刷しますか?"
            << "Edit_Add1";
        QTest::newRow("unknown code")
            << "999-9999"
            << "東京都港区芝公園1-2"
            << "郵便番号が見つかりません（〒999-9999）。このまま印刷しますか?"
            << "Edit_Zip";
        QTest::newRow("no address: nothing to compare") << "100-0005"
                                                        << ""
                                                        << ""
                                                        << "Edit_G1";
    }
    void f11AsksBeforeADisagreementAndNoGoesBack() {
        QFETCH(QString, zip);
        QFETCH(QString, add1);
        QFETCH(QString, question);
        QFETCH(QString, back);
        const QString print = QStringLiteral("印刷しますか?");
        const QStringList asked = question.isEmpty() ? QStringList{print} : QStringList{question};

        PostalWindow p;
        p.setRecipient(zip, add1);
        p.w->Edit_Custo1->setFocus();
        MessageBox::clearScript();
        MessageBox::queueAnswer(false);
        QTest::keyClick(p.w->Edit_Custo1, Qt::Key_F11);
        QCOMPARE(p.run->questions(), asked);
        QCOMPARE(QApplication::focusWidget()->objectName(), back);
        QVERIFY(p.printer->submitted.empty());

        // Yes to the postal question goes on to the usual one, and Yes there prints.
        MessageBox::clearScript();
        MessageBox::queueAnswer(true);
        MessageBox::queueAnswer(true);
        QTest::keyClick(p.w->Edit_Custo1, Qt::Key_F11);
        const QStringList both =
            question.isEmpty() ? QStringList{print} : QStringList{question, print};
        QCOMPARE(p.run->questions(), both);
        QCOMPARE(p.printer->submitted.size(), std::size_t{1});
        // Enter on the postal question goes back to the slip; on the usual one it prints.
        const auto shown = MessageBox::shown();
        QCOMPARE(shown.back().answerOnEnter, MessageBox::Default::Yes);
        if (!question.isEmpty())
            QCOMPARE(shown.front().answerOnEnter, MessageBox::Default::No);
    }

    void f11ChecksTheSenderOnlyWhenItIsPrinted() {
        PostalWindow p;
        p.setRecipient(QStringLiteral("100-0005"), QStringLiteral("東京都千代田区丸の内1"));
        p.w->Edit_MyZip->setText(QStringLiteral("248-0005"));
        p.w->Edit_MyADD1->setText(QStringLiteral("広島県府中市府川町"));
        p.w->CheckBox_My->setChecked(true);
        MessageBox::clearScript();
        QTest::keyClick(p.w->Edit_Custo1, Qt::Key_F11); // No
        QCOMPARE(p.run->questions(),
                 QStringList{QStringLiteral("ご依頼主の郵便番号と住所が一致しません（〒248-0005 は "
                                            "神奈川県鎌倉市雪ノ下）。このまま印刷しますか?")});
        QCOMPARE(QApplication::focusWidget(), p.w->Edit_MyADD1);

        p.w->CheckBox_My->setChecked(false);
        MessageBox::clearScript();
        QTest::keyClick(p.w->Edit_Custo1, Qt::Key_F11);
        QCOMPARE(p.run->questions(), QStringList{QStringLiteral("印刷しますか?")});
    }

    void aTransferThatDisagreesIsMarkedUntilEdited_data() {
        QTest::addColumn<bool>("smart");
        QTest::newRow("テキスト転送") << false;
        QTest::newRow("おまかせ転送") << true;
    }
    void aTransferThatDisagreesIsMarkedUntilEdited() {
        QFETCH(bool, smart);
        PostalWindow p;
        QApplication::clipboard()->setText(QStringLiteral("〒１００－０００５\n"
                                                          "東京都港区芝公園４丁目２－８\n"
                                                          "山田　太郎　様\n"
                                                          "TEL：03−1234−5678\n"));
        p.w->Memo1->setFocus(Qt::MouseFocusReason);
        p.w->Memo1->paste();
        const QColor plain = base(p.w->Edit_Custo1);
        QTest::mouseClick(smart ? p.w->BitBtn_Smart : p.w->BitBtn_1, Qt::LeftButton);
        QCOMPARE(p.w->Edit_Zip->text(), QStringLiteral("100-0005"));
        QVERIFY2(p.w->Panel_HelpMess->text().startsWith(QStringLiteral(
                     "郵便番号と住所が一致しません（〒100-0005 は 東京都千代田区丸の内）")),
                 qPrintable(p.w->Panel_HelpMess->text()));
        QVERIFY(base(p.w->Edit_Zip) != plain);
        QVERIFY(base(p.w->Edit_Add1) != plain);

        p.w->Edit_Add1->setFocus();
        commitText(p.w->Edit_Add1, QStringLiteral("X"));
        QCOMPARE(base(p.w->Edit_Zip), plain);
        QCOMPARE(base(p.w->Edit_Add1), plain);
    }

    void withoutTheDictionaryEverythingIsOff() {
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QCOMPARE(w->SpeedButton_F3->text(), QStringLiteral("F3"));
        QVERIFY(!w->SpeedButton_F3->isEnabled() && !w->SpeedButton_F4->isEnabled());
        w->Edit_Zip->setText(QStringLiteral("100-0005"));
        PostalWindow::leaveWithEnter(w->Edit_Zip);
        QTest::keyClick(w->Edit_Add1, Qt::Key_F3);
        QCOMPARE(w->Edit_Add1->text(), QString());
    }
};

QTEST_MAIN(PostalWindowTest)
#include "postal_window_test.moc"
