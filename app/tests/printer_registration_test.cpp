// Printer registration per slip type, driven through the real entry window on the scripted
// printer platform.
#include "window_fixture.h"

#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "printer/pdf_destination.h"
#include "printer/setup_dialog.h"
#include "slip/slip_types.h"
#include "widgets/fonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

using namespace mvprn;

namespace {

// The Shift JIS name of slip type number type, which serves as its section name; the index is not
// checked, so type must lie within slipTypes().
std::string typeText(int type) {
    return slip::slipTypes()[static_cast<std::size_t>(type)].sjis;
}

// A registration file with one section per (type, lines) pair.
QPair<QString, QByteArray> registration(const QList<QPair<int, QByteArray>>& sections) {
    // Each section is its bracketed header, a CRLF, then the caller's lines, which must end in
    // CRLF themselves: {{0, "PrnNoIndex=1\r\n"}} gives "[<type 0>]\r\nPrnNoIndex=1\r\n". The pair
    // is a file name and its content, as StartedWindow takes its files.
    QByteArray content;
    for (const auto& [type, lines] : sections)
        content += "[" + QByteArray::fromStdString(typeText(type)) + "]\r\n" + lines;
    return {QStringLiteral("mivo_a500.ini"), content};
}

// The two standard fake printers; P2 is the system default.
FakePrinterPlatform* installTwoPrinters() {
    // Ownership passes to nextPrinterPlatform before the window starts; the returned pointer lets
    // a test change the list or read the submitted jobs afterwards.
    auto fake = std::make_unique<FakePrinterPlatform>();
    fake->list = {FakePrinter::standard(QStringLiteral("P1")),
                  FakePrinter::standard(QStringLiteral("P2"))};
    fake->defaultName = QStringLiteral("P2");
    FakePrinterPlatform* raw = fake.get();
    nextPrinterPlatform() = std::move(fake);
    return raw;
}

void chooseSlipType(TForm_Main* w, int type) {
    w->ComboBox_SEL->setCurrentIndex(type);
    emit w->ComboBox_SEL->activated(type);
}

QStringList items(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Only the Error boxes, so the questions a test answers do not count as errors.
QStringList errors() {
    QStringList list;
    for (const auto& s : mivo::MessageBox::shown())
        if (s.kind == mivo::MessageBox::Kind::Error)
            list << s.text;
    return list;
}

// Reads the file as it is on disk; "<missing>" tells an absent key from one written empty.
std::string registered(const StartedWindow& run, int type, const char* key) {
    const mivo::ProfileFile file(run.dir.filePath(QStringLiteral("mivo_a500.ini")).toStdString());
    return file.readString(typeText(type), key, "<missing>");
}

// The message for a registration value that is no number: the file, the section, the key.
QString notANumber(const TForm_Main* w, int type, const char* key, const QString& value) {
    // The section is named by the type's UTF-8 name, and the directory is the one in
    // Label_CurrentDir.
    return QStringLiteral("%1/mivo_a500.ini の [%2] の %3 の値 '%4' は有効な整数値ではありません")
        .arg(w->Label_CurrentDir, QString::fromUtf8(slip::slipTypes()[type].utf8),
             QLatin1String(key), value);
}

bool anyTimeTicked(TForm_Main* w) {
    // Both time groups are searched, the hidden one included, so a tick kept in either counts.
    for (QCheckBox* c : w->GroupBox_Time6->findChildren<QCheckBox*>() +
                            w->GroupBox_Time7->findChildren<QCheckBox*>())
        if (c->isChecked())
            return true;
    return false;
}

} // namespace

class PrinterRegistrationTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }
    // Each test runs with the printer setup dialog scripted, so it never blocks; it takes queued
    // answers and cancels when none is queued.
    void init() { TMvPrinterSetupDialog::setScripted(true); }
    void cleanup() { TMvPrinterSetupDialog::setScripted(false); }

    // With no registration file, printer index 0, P1, is chosen, not the system default P2, with
    // both offsets 0, paper A4 and source 上段.
    void slipTypeWithoutSectionPrintsOnPrinterZero() {
        installTwoPrinters();
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QCOMPARE(errors(), QStringList());
        QCOMPARE(SharedMvPrinter().GetIndex(), 0);
        QCOMPARE(w->Label_PrinterIndex, QStringLiteral("0"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("0"));
        QCOMPARE(w->Label_Prn_Left->text(), QStringLiteral("0"));
        QCOMPARE(items(w->ComboBox1), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
        QCOMPARE(w->ComboBox2->currentText(), QStringLiteral("A4"));
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("上段"));
    }

    // The window is painted before the print server is asked; the printer group and the
    // registration follow its answer, and a print asked for before it waits for it, so that
    // it never goes to a printer other than the registered one.
    void thePrinterGroupFollowsThePrintServersAnswerAfterTheWindowIsPainted() {
        // Both orders run in one test, each with a freshly installed platform and a new window.
        for (const bool printFirst : {false, true}) {
            FakePrinterPlatform* fake = installTwoPrinters();
            bool asked = false, answered = false;
            StartedWindow run(
                {registration({{0, "PrnName=P1\r\nPrnNoIndex=0\r\nmvPrn_Top=5\r\n"}})}, true, {},
                [&](TForm_Main& w) {
                    // The first callback records that the window asked the print server; the
                    // second is polled for its answer, which stays false until the test sets it.
                    w.setPrinterSetupAfterShow([&] { asked = true; }, [&] { return answered; });
                });
            TForm_Main* w = run.w.get();
            // Waits until the window asks, then gives it time to run anything early; the empty
            // printer list shows that nothing followed before the answer.
            QTRY_VERIFY(asked);
            QTest::qWait(30);
            QCOMPARE(w->ComboBox1->count(), 0);
            QVERIFY(!w->GroupBox_Time6->isHidden()); // the slip type's own time slots already
            if (printFirst) {
                mivo::MessageBox::queueAnswer(true);
                // With the answer still outstanding, F11 prints exactly one job, and on P1, the
                // registered printer, not on the default P2.
                QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
                QCOMPARE(int(fake->submitted.size()), 1);
                QCOMPARE(fake->submitted[0].printer, QStringLiteral("P1"));
            } else {
                answered = true;
                QTRY_COMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
                // The time for the first print to be prepared after the answer; the answer alone
                // must submit nothing.
                QTest::qWait(50); // the first print is prepared then, and nothing is printed
                QVERIFY(fake->submitted.empty());
            }
            QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
            QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("5"));
            QCOMPARE(errors(), QStringList());
        }
    }

    void switchingTypesSwitchesPrinterOffsetsAndTimeSlots() {
        installTwoPrinters();
        // Type 0 is registered on index 1 (P2) and type 1 on index 0 (P1), each with its own
        // offsets.
        StartedWindow run({registration({{0, "PrnNoIndex=1\r\nmvPrn_Top=5\r\nmvPrn_Left=-3\r\n"},
                                         {1, "PrnNoIndex=0\r\nmvPrn_Top=7\r\nmvPrn_Left=8\r\n"}})});
        TForm_Main* w = run.w.get();
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P2"));
        QVERIFY(!w->GroupBox_Time6->isHidden() && w->GroupBox_Time7->isHidden());

        // B5 by hand on P2, and a time slot ticked.
        TMvPrinter& printer = SharedMvPrinter();
        // The paper of P2 is changed by hand and a time slot ticked, so the switches below must
        // reset both.
        DeviceMode b5 = printer.CurrentDeviceMode();
        b5.paperSize = 13;
        printer.SetDevice(printer.PlatformIndex(), b5);
        printer.Refresh();
        w->CheckBox_t1->setChecked(true);

        chooseSlipType(w, 1);
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("7"));
        QCOMPARE(w->Label_Prn_Left->text(), QStringLiteral("8"));
        QVERIFY(w->GroupBox_Time6->isHidden() && !w->GroupBox_Time7->isHidden());
        // Each time group has its own position: Time7 at (596, 23), Time6 at (596, 24).
        QCOMPARE(w->GroupBox_Time7->pos(), QPoint(596, 23));
        QVERIFY(!anyTimeTicked(w));
        w->CheckBox_t73->setChecked(true);

        chooseSlipType(w, 0);
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P2"));
        // Coming back to type 0 restores its printer's defaults instead of keeping the paper set
        // by hand.
        QCOMPARE(w->ComboBox2->currentText(), QStringLiteral("A4")); // back to its defaults
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("5"));
        QCOMPARE(w->Label_Prn_Left->text(), QStringLiteral("-3"));
        QVERIFY(!w->GroupBox_Time6->isHidden() && w->GroupBox_Time7->isHidden());
        QCOMPARE(w->GroupBox_Time6->pos(), QPoint(596, 24));
        QVERIFY(!anyTimeTicked(w));
        QCOMPARE(errors(), QStringList());
    }

    // Index 3 with two printers: the printer in force falls back to index 0, P1 rather than the
    // default P2, while Label_PrinterIndex still shows the registered 3.
    void indexBeyondThePrintersShowsThePrinterInForce() {
        installTwoPrinters();
        StartedWindow run(
            {registration({{0, "PrnNoIndex=1\r\n"}, {1, "PrnNoIndex=3\r\nmvPrn_Top=4\r\n"}})});
        TForm_Main* w = run.w.get();
        chooseSlipType(w, 1);
        QCOMPARE(SharedMvPrinter().GetIndex(), 0);
        QCOMPARE(w->Label_PrinterIndex, QStringLiteral("3"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("4"));
        QCOMPARE(items(w->ComboBox1), (QStringList{QStringLiteral("P1"), QStringLiteral("P2")}));
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1")); // the fallback, not P2
        QCOMPARE(w->ComboBox2->currentText(), QStringLiteral("A4"));
        QCOMPARE(errors(), QStringList());
    }

    // Queues added in front move the registered index; the registered name keeps the printer,
    // the PDF-file destination included.
    void aQueueAddedInFrontKeepsEachSlipTypesPrinter() {
        // NEW in front moves P1 and P2 to indices 1 and 2, and the PDF wrapper adds the PDF-file
        // destination.
        auto fake = std::make_unique<FakePrinterPlatform>();
        fake->list = {FakePrinter::standard(QStringLiteral("NEW")),
                      FakePrinter::standard(QStringLiteral("P1")),
                      FakePrinter::standard(QStringLiteral("P2"))};
        nextPrinterPlatform() = std::make_unique<PdfDestinationPlatform>(std::move(fake));
        // Converted to cp932 because the file holds Shift JIS text.
        const QByteArray pdf =
            QByteArray::fromStdString(cp932::fromUtf8("PrnName=PDFファイルに保存\r\n"));
        StartedWindow run(
            {registration({{0, "PrnName=P2\r\nPrnNoIndex=1\r\n"}, {1, pdf + "PrnNoIndex=2\r\n"}})});
        TForm_Main* w = run.w.get();
        // Type 0's index 1 now points at P1, yet its name P2 wins; type 1's index 2 would point at
        // P2, yet its name keeps the PDF destination.
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P2"));
        chooseSlipType(w, 1);
        QCOMPARE(w->ComboBox1->currentText(), PdfDestinationPlatform::destinationName());
        QCOMPARE(errors(), QStringList());
    }

    void theCurrentPrinterVanishingEndsF11InAMessageNamingIt() {
        FakePrinterPlatform* fake = installTwoPrinters();
        StartedWindow run({registration({{0, "PrnName=P2\r\nPrnNoIndex=1\r\n"}})});
        TForm_Main* w = run.w.get();
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P2"));
        // P2, the printer in force, disappears and P1 becomes the default; SystemSettingsChanged
        // makes the printer read the new state.
        fake->list.pop_back();
        fake->defaultName = QStringLiteral("P1");
        SharedMvPrinter().SystemSettingsChanged(); // the program became active again
        mivo::MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        // Exactly one error, naming the vanished printer, and nothing is submitted, not even to
        // the new default P1.
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors()[0].contains(QStringLiteral("「P2」")), qPrintable(errors()[0]));
        QVERIFY(fake->submitted.empty()); // not on P1 either
    }

    void registerPrinterWritesTheSectionOnOkAndOnCancel() {
        installTwoPrinters();
        StartedWindow run({registration({{0, "PrnNoIndex=1\r\nmvPrn_Top=12\r\n"}})});
        TForm_Main* w = run.w.get();

        // Cancel still writes the section from what is in force: name P2 and index 1, the top
        // offset 12 kept and the absent left offset written as 0.
        w->BitBtn_PrnSet->click(); // no answer queued: Cancel
        QCOMPARE(TMvPrinterSetupDialog::shownCount(), 1);
        QCOMPARE(registered(run, 0, "PrnName"), "P2");
        QCOMPARE(registered(run, 0, "PrnNoIndex"), "1");
        QCOMPARE(registered(run, 0, "mvPrn_Top"), "12");
        QCOMPARE(registered(run, 0, "mvPrn_Left"), "0");

        // Picks the first printer and the second paper and source in the dialog's boxes, and
        // returns true for OK.
        TMvPrinterSetupDialog::queueAnswer([](QDialog& d) {
            d.findChild<QComboBox*>(QStringLiteral("ComboBox_Printer"))->setCurrentIndex(0);
            d.findChild<QComboBox*>(QStringLiteral("ComboBox_Paper"))->setCurrentIndex(1);
            d.findChild<QComboBox*>(QStringLiteral("ComboBox_Source"))->setCurrentIndex(1);
            return true;
        });
        w->BitBtn_PrnSet->click();
        QCOMPARE(registered(run, 0, "PrnName"), "P1");
        QCOMPARE(registered(run, 0, "PrnNoIndex"), "0");
        // The top offset is kept across the registration; only printer name and index change.
        QCOMPARE(registered(run, 0, "mvPrn_Top"), "12");
        // The choice of the dialog stays in force and is shown.
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
        // For the standard fake printer, B5 and 手差し are the second items of the paper and source
        // boxes.
        QCOMPARE(w->ComboBox2->currentText(), QStringLiteral("B5"));
        QCOMPARE(w->ComboBox3->currentText(), QStringLiteral("手差し"));
        QCOMPARE(errors(), QStringList());
    }

    // A top offset registered empty stays empty instead of becoming 0, while the absent left
    // offset shows 0.
    void emptyOffsetStaysEmpty() {
        installTwoPrinters();
        StartedWindow run({registration({{0, "mvPrn_Top=\r\n"}})});
        QCOMPARE(run.w->Label_Prn_Top->text(), QString());
        QCOMPARE(run.w->Label_Prn_Left->text(), QStringLiteral("0"));
    }

    void startWithoutUsablePrinters_data() {
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QStringList>("shown");
        // A printer carrying kAttributeHidden is not usable, so the list stays empty; the error is
        // told once and the window is still shown.
        QTest::newRow("only hidden printers")
            << false << QStringLiteral("TMvPrinter.CheckNoPrinter: No Printer") << QStringList();
    }
    void startWithoutUsablePrinters() {
        QFETCH(bool, serverDown);
        QFETCH(QString, error);
        QFETCH(QStringList, shown);
        auto fake = std::make_unique<FakePrinterPlatform>();
        fake->list = {FakePrinter::standard(QStringLiteral("H1"), kAttributeHidden)};
        fake->serverDown = serverDown;
        if (serverDown)
            nextPrinterPlatform() = std::make_unique<PdfDestinationPlatform>(std::move(fake));
        else
            nextPrinterPlatform() = std::move(fake);
        StartedWindow run;
        QCOMPARE(errors(), QStringList{error}); // told once
        QVERIFY(run.w->isVisible());
        QCOMPARE(items(run.w->ComboBox1), shown);
    }

    // The first start on a fresh desktop: no sender yet, no print server. Only the missing
    // sender is a box; the print server is told in the status bar, the PDF destination prints,
    // and the notice goes when the program finds the server on its return.
    void printServerDownIsNoticedWithoutABox() {
        auto fake = std::make_unique<FakePrinterPlatform>();
        fake->list = {FakePrinter::standard(QStringLiteral("P1"))};
        fake->serverDown = true;
        FakePrinterPlatform* server = fake.get();
        nextPrinterPlatform() = std::make_unique<PdfDestinationPlatform>(std::move(fake));
        // With no files, the only error box is the one naming the missing my0.txt; the print
        // server's state goes to Label_PrintServer.
        StartedWindow run({}, false);
        TForm_Main* w = run.w.get();
        QCOMPARE(errors().size(), 1);
        QVERIFY(errors()[0].contains(QStringLiteral("my0.txt")));
        QVERIFY(w->Label_PrintServer->isVisible());
        QCOMPARE(w->Label_PrintServer->text(),
                 QStringLiteral("印刷サーバーを使えません。「PDFファイルに保存」で印刷できます"));
        QCOMPARE(w->Label_PrintServer->toolTip(),
                 QStringLiteral("印刷サーバーに接続できません (fake)"));
        // The status bar holds only two spaces; the notice is not in it.
        QCOMPARE(w->StatusBar1->currentMessage(), QStringLiteral("  "));
        QCOMPARE(items(w->ComboBox1), QStringList{PdfDestinationPlatform::destinationName()});

        const QString pdf = run.dir.filePath(QStringLiteral("slip.pdf"));
        // The chooser returns a fixed path, so the PDF print needs no dialog; it is reset right
        // after so that later tests do not inherit it.
        PdfDestinationPlatform::setFileChooser([&](const QString&) { return pdf; });
        mivo::MessageBox::queueAnswer(true);
        w->SpeedButton_F11->click();
        PdfDestinationPlatform::setFileChooser({});
        // The print added no error and wrote a non-empty file.
        QCOMPARE(errors().size(), 1);
        QVERIFY(QFileInfo(pdf).size() > 0);

        server->serverDown = false;
        // Going inactive and then active again is how the program returns; it asks the server
        // anew, and QTRY waits because the notice may be hidden only later.
        emit qApp->applicationStateChanged(Qt::ApplicationInactive);
        emit qApp->applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(!w->Label_PrintServer->isVisible());
    }

    void aDefaultPrinterWhoseDetailsCannotBeReadIsToldAndStartUpGoesOn() {
        FakePrinterPlatform* fake = installTwoPrinters();
        // The details of P2, the system default, cannot be read: one error names it, and start-up
        // goes on.
        fake->list[1].unreadable = true; // P2, the system default
        StartedWindow run(
            {{QStringLiteral("my0.txt"), QByteArray("100-0001\r\nTokyo\r\n\r\nSender\r\n03\r\n")}});
        TForm_Main* w = run.w.get();
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors()[0].contains(QStringLiteral("P2")), qPrintable(errors()[0]));
        // The steps after the printer ran: the slip type's printer and the first sender.
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
        QCOMPARE(w->Edit_My->text(), QStringLiteral("Sender"));
    }

    void registeredIndexThatIsNoNumber() {
        installTwoPrinters();
        // Only type 1 has a section, and its index is not a number: choosing it shows one error
        // that names the file, section, key and value, and falls back to P1.
        StartedWindow run({registration({{1, "PrnNoIndex=abc\r\nmvPrn_Top=9\r\n"}})});
        TForm_Main* w = run.w.get();
        chooseSlipType(w, 1);
        QCOMPARE(errors(), QStringList{notANumber(w, 1, "PrnNoIndex", QStringLiteral("abc"))});
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));

        // Registering counts it as 0, and so repairs the section.
        SharedMvPrinter().SetIndex(1);
        w->BitBtn_PrnSet->click();
        QCOMPARE(errors().size(), 1);
        QCOMPARE(registered(run, 1, "PrnNoIndex"), "0");
        QCOMPARE(registered(run, 1, "PrnName"), "P1");
        QCOMPARE(registered(run, 1, "mvPrn_Top"), "9");
    }

    // An offset is converted when a slip is drawn: F11 and F9 say where it was read.
    void registeredOffsetThatIsNoNumberIsNamedWhereItIsUsed_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QByteArray>("section");
        QTest::addColumn<QString>("message");
        // The message column joins key and value with '|', split in the test; the second row's
        // value is full-width digits in cp932, which is not a number either.
        QTest::newRow("F11, top") << int(Qt::Key_F11) << QByteArray("mvPrn_Top=1.5\r\n")
                                  << QStringLiteral("mvPrn_Top|1.5");
        QTest::newRow("F9, left") << int(Qt::Key_F9)
                                  << QByteArray("mvPrn_Left=") + cp932::fromUtf8("１０").c_str() +
                                         "\r\n"
                                  << QStringLiteral("mvPrn_Left|１０");
    }
    void registeredOffsetThatIsNoNumberIsNamedWhereItIsUsed() {
        QFETCH(int, key);
        QFETCH(QByteArray, section);
        QFETCH(QString, message);
        FakePrinterPlatform* fake = installTwoPrinters();
        StartedWindow run({registration({{0, "PrnNoIndex=1\r\n" + section}})});
        TForm_Main* w = run.w.get();
        // The start brings the section into force without error because offsets are converted only
        // when a slip is drawn; F11 or F9 then reports it and nothing is submitted.
        QVERIFY(errors().isEmpty()); // bringing it into force converts no offset
        mivo::MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_Zip, Qt::Key(key));
        const QStringList where = message.split(u'|');
        QCOMPARE(errors(), QStringList{notANumber(w, 0, qPrintable(where[0]), where[1])});
        QVERIFY(fake->submitted.empty());
    }

    // A change that fails leaves the registration in force whole, and choosing the same type
    // again, once the file is repaired, brings the change about. Meanwhile F11, F9 and CSV取込
    // say why and neither print nor show the new layout with the old type's settings; choosing
    // the old type again prints it as before.
    void failedSlipTypeChangeAppliesNothingAndIsRetried() {
        FakePrinterPlatform* fake = installTwoPrinters();
        StartedWindow run(
            {registration({{0, "PrnNoIndex=1\r\nmvPrn_Top=4\r\nmvPrn_Left=5\r\n"},
                           {1, "PrnNoIndex=abc\r\nmvPrn_Top=9\r\nmvPrn_Left=8\r\n"}})});
        TForm_Main* w = run.w.get();
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("4"));
        w->CheckBox_t2->setChecked(true);
        // The change to type 1 fails: one error, and type 0's registration stays whole, with index
        // 1, offsets 4 and 5, P2, Time6 and the t2 tick.
        chooseSlipType(w, 1);
        QCOMPARE(errors().size(), 1);
        QCOMPARE(w->Label_PrinterIndex, QStringLiteral("1"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("4"));
        QCOMPARE(w->Label_Prn_Left->text(), QStringLiteral("5"));
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P2"));
        QVERIFY(w->GroupBox_Time6->isVisibleTo(w) && w->CheckBox_t2->isChecked());

        const QString why = errors().first();
        // F11, F9 and F5 (CSV取込) each give a single error naming the type in the list and the
        // first reason, and print nothing.
        for (const Qt::Key key : {Qt::Key_F11, Qt::Key_F9, Qt::Key_F5}) {
            mivo::MessageBox::clearScript();
            mivo::MessageBox::queueAnswer(true);
            w->Edit_Zip->setFocus();
            QTest::keyClick(w->Edit_Zip, key);
            const QStringList shown = errors();
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown[0].contains(w->ComboBox_SEL->currentText()) && shown[0].contains(why),
                     qPrintable(shown[0]));
            QVERIFY(fake->submitted.empty());
        }
        // F9 did not open the preview either.
        QVERIFY(!w->findChild<QWidget*>(QStringLiteral("Form_Preview"))->isVisible());

        // Back to type 0: t2 is still ticked and F11 prints on P2 as before the failed change.
        chooseSlipType(w, 0);
        QVERIFY(w->GroupBox_Time6->isVisibleTo(w) && w->CheckBox_t2->isChecked());
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        QCOMPARE(errors(), QStringList());
        QCOMPARE(int(fake->submitted.size()), 1);
        QCOMPARE(fake->submitted[0].printer, QStringLiteral("P2"));

        mivo::MessageBox::clearScript();
        chooseSlipType(w, 1);
        QCOMPARE(errors().size(), 1);

        QFile file(run.dir.filePath(QStringLiteral("mivo_a500.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Rewrites the file with only a valid type 1 section; choosing type 1 again then adds no
        // error, and its index, offsets, printer and time group come into force with the slots
        // cleared.
        file.write(registration({{1, "PrnNoIndex=0\r\nmvPrn_Top=9\r\nmvPrn_Left=8\r\n"}}).second);
        file.close();
        chooseSlipType(w, 1);
        QCOMPARE(errors().size(), 1);
        QCOMPARE(w->Label_PrinterIndex, QStringLiteral("0"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("9"));
        QCOMPARE(w->Label_Prn_Left->text(), QStringLiteral("8"));
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P1"));
        QVERIFY(w->GroupBox_Time7->isVisibleTo(w) && !anyTimeTicked(w));
    }

    // The same when the registration is first read after the window is painted: the type in
    // the list is already shown, and choosing it again once the file is repaired reads it anew.
    void failedRegistrationAfterTheWindowIsPaintedIsRetried() {
        FakePrinterPlatform* fake = installTwoPrinters();
        StartedWindow run(
            {registration({{0, "PrnNoIndex=abc\r\nmvPrn_Top=9\r\n"}})}, true, {},
            [](TForm_Main& w) { w.setPrinterSetupAfterShow([] {}, [] { return true; }); });
        TForm_Main* w = run.w.get();
        QTRY_COMPARE(errors().size(), 1);
        mivo::MessageBox::clearScript();
        mivo::MessageBox::queueAnswer(true);
        // While the registration is not in force, F11 adds no error of its own and prints nothing.
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        QCOMPARE(errors().size(), 1);
        QVERIFY(fake->submitted.empty());

        QFile file(run.dir.filePath(QStringLiteral("mivo_a500.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(registration({{0, "PrnNoIndex=1\r\nmvPrn_Top=9\r\n"}}).second);
        file.close();
        // The tick set before choosing type 0 again survives, because type 0's time slots were in
        // force already and are not reset.
        w->CheckBox_t2->setChecked(true);
        mivo::MessageBox::clearScript();
        chooseSlipType(w, 0);
        QCOMPARE(errors(), QStringList());
        QCOMPARE(w->ComboBox1->currentText(), QStringLiteral("P2"));
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("9"));
        QVERIFY(w->CheckBox_t2->isChecked()); // the type's time slots were in force already
        mivo::MessageBox::queueAnswer(true);
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        QCOMPARE(errors(), QStringList());
        QCOMPARE(int(fake->submitted.size()), 1);
        QCOMPARE(fake->submitted[0].printer, QStringLiteral("P2"));
    }

    // Registering a printer for the type in the list, the other way out of a failed change,
    // brings that type's registration and its time slots into force: F11 prints again.
    void registeringAPrinterCompletesAFailedSlipTypeChange() {
        FakePrinterPlatform* fake = installTwoPrinters();
        StartedWindow run(
            {registration({{0, "PrnNoIndex=1\r\n"}, {1, "PrnNoIndex=abc\r\nmvPrn_Top=9\r\n"}})});
        TForm_Main* w = run.w.get();
        w->CheckBox_t2->setChecked(true);
        chooseSlipType(w, 1);
        QCOMPARE(errors().size(), 1);

        mivo::MessageBox::clearScript();
        // Cancel registers all the same: abc is written as 0, type 1 comes into force with top 9
        // and Time7 shown, the slots are cleared, and F11 then prints.
        w->BitBtn_PrnSet->click(); // no answer queued: Cancel, which registers all the same
        QCOMPARE(errors(), QStringList());
        QCOMPARE(registered(run, 1, "PrnNoIndex"), "0");
        QCOMPARE(w->Label_Prn_Top->text(), QStringLiteral("9"));
        QVERIFY(w->GroupBox_Time7->isVisibleTo(w) && !w->GroupBox_Time6->isVisibleTo(w));
        QVERIFY(!anyTimeTicked(w));
        mivo::MessageBox::queueAnswer(true);
        w->Edit_Zip->setFocus();
        QTest::keyClick(w->Edit_Zip, Qt::Key_F11);
        QCOMPARE(errors(), QStringList());
        QCOMPARE(int(fake->submitted.size()), 1);
    }
};

QTEST_MAIN(PrinterRegistrationTest)
#include "printer_registration_test.moc"
