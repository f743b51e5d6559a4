/*
 * Qt Test cases for the TForm_SLIP97YPrn dialog, which shows, edits and registers a slip's print
 * offsets. Main stands in for the entry window: its top and left labels hold the offsets in force,
 * its slip combo names the ini section, and its temp dir is where mivo_a500.ini gets written.
 * fields() hands the dialog pointers to these. MessageBox runs scripted, so queued answers reply
 * to confirmations and shown() records what was asked, and a beep hook counts refusals. Tests of
 * the millimetre part first install a fake printer platform as the shared printer and release it
 * at their end.
 */
#include "printer/form_slip97yprn.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/profile_file.h"
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "widgets/message_box.h"
#include "widgets/mv_num_edit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

using mivo::MessageBox;

namespace {

// The slip name, the combo's only item; the ini is read under this name converted to CP932.
const QString kSlip = QStringLiteral("元払い(B)　ﾕ00712");

// Stands in for the entry window's fields the dialog works on.
struct Main {
    // Parent of the fields; the dialog is also created with it as parent.
    QWidget window;
    QLabel* top = new QLabel(&window);
    QLabel* left = new QLabel(&window);
    QComboBox* slip = new QComboBox(&window);
    QComboBox* printer = new QComboBox(&window);
    // Registered as PrnNoIndex.
    QString printerIndex = QStringLiteral("1");
    // Each Main gets its own temp dir, so no ini carries over between tests.
    QTemporaryDir dir;
    // The folder the dialog writes mivo_a500.ini into; failedWriteKeepsEverything points it at a
    // folder that does not exist.
    QString currentDir = dir.path();

    Main() {
        slip->addItem(kSlip);
        printer->setEditable(true);
        // The blanks around PDF are trimmed on registration, and PrnName is stored as PDF.
        printer->setEditText(QStringLiteral(" PDF "));
    }
    // Pointers into this Main, so the dialog reads and writes the live labels and strings. Main
    // must outlive the dialog, which each test ensures by declaring it first.
    TForm_SLIP97YPrn::MainFields fields() {
        return {top, left, slip, printer, &printerIndex, &currentDir};
    }
    // The whole ini as bytes; the tests compare it with an empty string to show nothing was
    // written.
    std::string ini() const {
        std::string content;
        mivo::readWholeFile(dir.filePath(QStringLiteral("mivo_a500.ini")).toStdString(), content);
        return content;
    }
    // Looks the key up in the slip's section; an absent key gives <missing>, so a value stored
    // empty reads as the empty string.
    std::string value(const char* key) const {
        return mivo::ProfileFile::lookup(ini(), cp932::fromUtf8(kSlip.toStdString()), key)
            .value_or("<missing>");
    }
};

} // namespace

class FormSlip97YPrnTest : public QObject {
    Q_OBJECT
    int m_beeps = 0;

private slots:
    // Runs before every test slot: message boxes are scripted with no queued answers or records,
    // and the beep counter is zero.
    void init() {
        MessageBox::setScripted(true);
        MessageBox::clearScript();
        m_beeps = 0;
        TMvNumEdit::setBeepHook([this] { ++m_beeps; });
    }

    // The left label 1234 shows as 1,234. Both boxes hold whole numbers of up to 9 digits, allow a
    // minus sign and select their text on entry.
    void layoutAndCaptions() {
        Main m;
        m.top->setText(QStringLiteral("-12"));
        m.left->setText(QStringLiteral("1234"));
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        QCOMPARE(d.windowTitle(), QStringLiteral("印字位置調整"));
        QCOMPARE(d.frameGeometry().size(), QSize(190, 160));
        QCOMPARE(d.GroupBox1->geometry(), QRect(20, 20, 142, 71));
        QCOMPARE(d.GroupBox1->title(), QStringLiteral("印字位置調整セット"));
        QCOMPARE(d.Label5->text(), QStringLiteral("TOPﾏｰｼﾞﾝ"));
        QCOMPARE(d.Label6->text(), QStringLiteral("LEFTﾏｰｼﾞﾝ"));
        QCOMPARE(d.MvNumEdit_TOP->pos(), QPoint(82, 15));
        QCOMPARE(d.MvNumEdit_LEFT->pos(), QPoint(82, 39));
        QCOMPARE(d.MvNumEdit_TOP->width(), 50);
        QCOMPARE(d.MvNumEdit_LEFT->DisplayText(), QStringLiteral("1,234"));
        QCOMPARE(d.BitBtn_MRGN->geometry(), QRect(30, 98, 122, 25));
        QCOMPARE(d.BitBtn_MRGN->text(), QStringLiteral("印字位置登録"));
        for (TMvNumEdit* box : {d.MvNumEdit_TOP, d.MvNumEdit_LEFT}) {
            QVERIFY(!box->ErrorBeep());
            QCOMPARE(box->DecimalLength(), 0);
            QCOMPARE(box->IntegerLength(), 9);
            QVERIFY(box->Minus() && box->Comma() && box->AutoSelect());
        }
        if (qEnvironmentVariableIsSet("MIVO_SAVE_GRABS"))
            d.grab().save(QStringLiteral("/tmp/form_slip97yprn.png"));
    }

    // The boxes take the labels' text as is, an empty left included. One Yes writes top, left,
    // printer name and index, updates the labels and accepts the dialog.
    void showsAndRegistersTheOffsetsInForce() {
        Main m;
        m.top->setText(QStringLiteral("-12"));
        m.left->setText(QString());
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("-12"));
        QCOMPARE(d.MvNumEdit_LEFT->Text(), QString());
        // Focus starts in the top box with its text selected, so typing replaces it.
        QVERIFY(d.MvNumEdit_TOP->hasFocus());
        QVERIFY(d.MvNumEdit_TOP->Selected());

        MessageBox::queueAnswer(true);
        d.BitBtn_MRGN->click();
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("印字位置調整の余白を登録しますか?"));
        QCOMPARE(m.value("mvPrn_Top"), "-12");
        QCOMPARE(m.value("mvPrn_Left"), "");
        QCOMPARE(m.value("PrnName"), "PDF");
        QCOMPARE(m.value("PrnNoIndex"), "1");
        QCOMPARE(m.top->text(), QStringLiteral("-12"));
        QCOMPARE(m.left->text(), QString());
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    }

    // Answering No keeps the edited box but writes no file and leaves the label at 5.
    void answeringNoWritesNothing() {
        Main m;
        m.top->setText(QStringLiteral("5"));
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        d.MvNumEdit_TOP->setText(QStringLiteral("7"));
        MessageBox::queueAnswer(false);
        d.BitBtn_MRGN->click();
        QCOMPARE(m.ini(), "");
        QVERIFY(d.isVisible());
        QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("7"));
        QCOMPARE(m.top->text(), QStringLiteral("5"));

        // Closing by the close box keeps the offsets; the next show reloads the boxes.
        d.close();
        d.show();
        QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("5"));
    }

    void typedValueShowsGroupedAndRegistersRaw() {
        Main m;
        m.top->setText(QStringLiteral("3"));
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // The 3 is selected on entry, so typing replaces it.
        QTest::keyClicks(d.MvNumEdit_TOP, QStringLiteral("1234")); // replaces the selected 3
        QCOMPARE(d.MvNumEdit_TOP->DisplayText(), QStringLiteral("1,234"));
        // A decimal point is refused since DecimalLength is 0. The box keeps 1234, and with
        // ErrorBeep off the hook is not called.
        QTest::keyClick(d.MvNumEdit_TOP, Qt::Key_Period);
        QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("1234"));
        QCOMPARE(m_beeps, 0); // refused, silently
        MessageBox::queueAnswer(true);
        d.BitBtn_MRGN->click();
        // Registered without the grouping comma.
        QCOMPARE(m.value("mvPrn_Top"), "1234");
        QCOMPARE(m.top->text(), QStringLiteral("1234"));
    }

    // Up in the top box has nowhere to go and keeps focus; Return and Enter move forward, and Up
    // moves back.
    void enterAndUpMoveTheFocus() {
        Main m;
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(d.MvNumEdit_TOP, Qt::Key_Up);
        QCoreApplication::processEvents();
        QVERIFY(d.MvNumEdit_TOP->hasFocus());
        QTest::keyClick(d.MvNumEdit_TOP, Qt::Key_Return);
        QVERIFY(d.MvNumEdit_LEFT->hasFocus());
        QTest::keyClick(d.MvNumEdit_LEFT, Qt::Key_Up);
        QVERIFY(d.MvNumEdit_TOP->hasFocus());
        QTest::keyClick(d.MvNumEdit_TOP, Qt::Key_Enter);
        QTest::keyClick(d.MvNumEdit_LEFT, Qt::Key_Return);
        QVERIFY(d.BitBtn_MRGN->hasFocus());
        // Moving with Enter through the boxes never triggers registration.
        QVERIFY(MessageBox::shown().isEmpty()); // Enter in the boxes never registered
        QCOMPARE(m_beeps, 0);

        // The third Enter from the top box, on the focused button, asks to register.
        MessageBox::queueAnswer(true);
        QTest::keyClick(d.BitBtn_MRGN, Qt::Key_Return);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::shown()[0].text, QStringLiteral("印字位置調整の余白を登録しますか?"));
        QVERIFY(!d.isVisible());
    }

    // currentDir names a folder that does not exist, so writing the ini fails after Yes.
    void failedWriteKeepsEverything() {
        Main m;
        m.top->setText(QStringLiteral("4"));
        m.currentDir = m.dir.filePath(QStringLiteral("missing"));
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        d.MvNumEdit_TOP->setText(QStringLiteral("9"));
        MessageBox::queueAnswer(true);
        d.BitBtn_MRGN->click();
        // First the confirmation, then an error box.
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown()[1].kind, MessageBox::Kind::Error);
        // Label, box and dialog stay as they were before the failed write.
        QCOMPARE(m.top->text(), QStringLiteral("4"));
        QVERIFY(d.isVisible());
        QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("9"));
    }

    // The millimetre part stays out of the window the boxes above are laid out for: closed at
    // every show, opened by "mm≫" beside them, widening the window to the right.
    void millimetrePartOpensBesideTheBoxes() {
        // One fake printer at 600 × 600 dpi, installed as the shared printer before the dialog
        // reads it.
        SetSharedMvPrinterPlatform(mvprn::FakePrinterPlatform::withOnePrinter({600, 600}));
        Main m;
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        // Two rounds show that each show starts narrow and empty, whatever the previous round
        // typed.
        for (int show = 0; show < 2; ++show) {
            d.show();
            QVERIFY(!d.GroupBox_MM->isVisible());
            QCOMPARE(d.MvNumEdit_MMTop->Text(), QString());
            QCOMPARE(d.frameGeometry().size(), QSize(190, 160));
            // The toggle fits in the narrow window without overlapping the offset group or the
            // register button.
            const QRect toggle = d.BitBtn_MM->geometry();
            QVERIFY(d.rect().contains(toggle));
            QVERIFY(!toggle.intersects(d.GroupBox1->geometry()));
            QVERIFY(!toggle.intersects(d.BitBtn_MRGN->geometry()));

            d.BitBtn_MM->click();
            QVERIFY(d.GroupBox_MM->isVisible());
            // Opening widens the frame from 190 to 396 while the left part keeps its geometry.
            QCOMPARE(d.frameGeometry().size(), QSize(396, 160));
            QVERIFY(d.rect().contains(d.GroupBox_MM->geometry()));
            QVERIFY(d.GroupBox_MM->x() >= d.BitBtn_MM->geometry().right());
            QCOMPARE(d.GroupBox1->geometry(), QRect(20, 20, 142, 71));
            QCOMPARE(d.BitBtn_MRGN->geometry(), QRect(30, 98, 122, 25));
            QCOMPARE(d.focusWidget(), static_cast<QWidget*>(d.MvNumEdit_MMTop));

            // The sheet button emits calibrationSheetRequested once per click.
            QSignalSpy sheet(&d, &TForm_SLIP97YPrn::calibrationSheetRequested);
            d.BitBtn_Sheet->click();
            QCOMPARE(sheet.size(), 1);
            d.MvNumEdit_MMTop->setText(QStringLiteral("1.5"));
            d.MvNumEdit_MMLeft->setText(QStringLiteral("-0.8"));
            if (qEnvironmentVariableIsSet("MIVO_SAVE_GRABS"))
                d.grab().save(QStringLiteral("/tmp/form_slip97yprn_mm.png"));
            d.hide(); // the next show starts narrow and empty again
        }
        // Released so the next test can install its own platform.
        ReleaseSharedMvPrinter();
    }

    // Millimetres read off the sheet become dots of the printer in force, the top at its
    // vertical resolution and the left at its horizontal one, in the offset boxes only.
    void millimetresBecomeDotsOfEachAxis_data() {
        // Expected dots are millimetres / 25.4 × dpi, rounded to nearest: 2.5 mm at 600 dpi is
        // 59.06, giving 59, and -1 mm is -23.62, giving -24.
        QTest::addColumn<int>("dpix");
        QTest::addColumn<int>("dpiy");
        QTest::addColumn<QString>("topMm");
        QTest::addColumn<QString>("leftMm");
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::newRow("600 dpi") << 600 << 600 << QStringLiteral("2.5") << QStringLiteral("-1")
                                 << QStringLiteral("59") << QStringLiteral("-24");
        // Top follows dpiy and left follows dpix: 2.5 / 25.4 × 180 = 17.7, giving 18, and -1 /
        // 25.4 × 360 = -14.2, giving -14.
        QTest::newRow("360 x 180 dpi")
            << 360 << 180 << QStringLiteral("2.5") << QStringLiteral("-1") << QStringLiteral("18")
            << QStringLiteral("-14");
        // Swapped resolutions: 10 mm is 141.7 at 360 dpi, giving 142 for the top, and 70.9 at 180
        // dpi, giving 71 for the left.
        QTest::newRow("180 x 360 dpi") << 180 << 360 << QStringLiteral("10") << QStringLiteral("10")
                                       << QStringLiteral("142") << QStringLiteral("71");
        // An empty box leaves its offset as typed; 0 sets 0.
        QTest::newRow("left empty") << 360 << 180 << QStringLiteral("-3") << QString()
                                    << QStringLiteral("-21") << QStringLiteral("7");
        // In the left-empty row, -3 mm at 180 dpi is -21.3, giving -21, while the left keeps the 7
        // loaded from its label. In the top-zero row, 0 mm gives 0, and 1.5 mm at 360 dpi is 21.3,
        // giving 21.
        QTest::newRow("top zero") << 360 << 180 << QStringLiteral("0") << QStringLiteral("1.5")
                                  << QStringLiteral("0") << QStringLiteral("21");
    }
    void millimetresBecomeDotsOfEachAxis() {
        QFETCH(int, dpix);
        QFETCH(int, dpiy);
        QFETCH(QString, topMm);
        QFETCH(QString, leftMm);
        QFETCH(QString, top);
        QFETCH(QString, left);
        // Each row installs a fake printer at its own resolution before the dialog reads it.
        SetSharedMvPrinterPlatform(mvprn::FakePrinterPlatform::withOnePrinter({dpix, dpiy}));
        Main m;
        m.top->setText(QStringLiteral("5"));
        m.left->setText(QStringLiteral("7"));
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        d.BitBtn_MM->click();
        // Shown as horizontal × vertical.
        QCOMPARE(d.Label_Dpi->text(), QStringLiteral("%1×%2 dpi").arg(dpix).arg(dpiy));
        d.MvNumEdit_MMTop->setText(topMm);
        d.MvNumEdit_MMLeft->setText(leftMm);
        QCOMPARE(d.Label_DotsTop->text(), QStringLiteral("＝ %1 ドット").arg(top));
        // With the left box empty, its dot label is not checked.
        if (!leftMm.isEmpty())
            QCOMPARE(d.Label_DotsLeft->text(), QStringLiteral("＝ %1 ドット").arg(left));

        QSignalSpy edited(&d, &TForm_SLIP97YPrn::offsetsEdited);
        // Conversion fills only the offset boxes and emits offsetsEdited; nothing is registered,
        // no file is written and no box is shown.
        d.BitBtn_MMToDots->click();
        QCOMPARE(d.MvNumEdit_TOP->Text(), top);
        QCOMPARE(d.MvNumEdit_LEFT->Text(), left);
        QVERIFY(!edited.isEmpty());                   // an open preview follows
        QCOMPARE(m.top->text(), QStringLiteral("5")); // nothing registered
        QCOMPARE(m.ini(), std::string());
        QVERIFY(MessageBox::shown().isEmpty());
        ReleaseSharedMvPrinter();
    }

    // A fake platform with no printer has no known resolution: the convert button is disabled, and
    // typing millimetres shows no dot count and leaves the offsets alone.
    void withoutAPrinterThereIsNothingToConvertTo() {
        SetSharedMvPrinterPlatform(std::make_unique<mvprn::FakePrinterPlatform>());
        Main m;
        m.top->setText(QStringLiteral("5"));
        TForm_SLIP97YPrn d(m.fields(), &m.window);
        d.show();
        d.BitBtn_MM->click();
        QCOMPARE(d.Label_Dpi->text(), QStringLiteral("dpi不明"));
        QVERIFY(!d.BitBtn_MMToDots->isEnabled());
        d.MvNumEdit_MMTop->setText(QStringLiteral("2"));
        QCOMPARE(d.Label_DotsTop->text(), QString());
        QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("5"));
        ReleaseSharedMvPrinter();
    }
};

// Builds the application and runs every private slot, calling init before each.
QTEST_MAIN(FormSlip97YPrnTest)
#include "form_slip97yprn_test.moc"
