// Windows under a real window manager, which frames them after they are shown and moves the
// activation between them: sizes meant as outer sizes hold with the frame from the first show
// on, and the focus that comes back from a real message box counts as an entry.
#include "../../app/tests/window_fixture.h"
#include "x_waits.h"

#include "printer/form_slip97yprn.h"
#include "widgets/fonts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <QtTest>

class WindowManagerTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    void adjustmentDialogIsOuter190By160FromTheFirstShow() {
        QWidget main;
        auto* top = new QLabel(&main);
        auto* left = new QLabel(&main);
        auto* slip = new QComboBox(&main);
        auto* printer = new QComboBox(&main);
        const QString index = QStringLiteral("0");
        QTemporaryDir dir;
        const QString folder = dir.path();
        main.resize(400, 300);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, kXWaitMs));

        // The millimetre part reads the resolution of the printer in force.
        SetSharedMvPrinterPlatform(mvprn::FakePrinterPlatform::withOnePrinter({360, 180}));
        TForm_SLIP97YPrn d({top, left, slip, printer, &index, &folder}, &main);
        for (int show = 0; show < 2; ++show) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d, kXWaitMs));
            // Framed: the window manager's decoration is part of the outer size. Measured on
            // the window itself: the widget's copy of the frame lags until the next move.
            const auto outer = [&d] { return d.windowHandle()->frameGeometry().size(); };
            QTRY_VERIFY_WITH_TIMEOUT(outer() != d.size(), kXWaitMs);
            QTRY_COMPARE_WITH_TIMEOUT(outer(), QSize(190, 160), kXWaitMs);
            // "mm≫" fits the client area the frame leaves, and widens the window beside it.
            QVERIFY(d.rect().contains(d.BitBtn_MM->geometry()));
            d.BitBtn_MM->click();
            QTRY_COMPARE_WITH_TIMEOUT(outer(), QSize(396, 160), kXWaitMs);
            QVERIFY(d.rect().contains(d.GroupBox_MM->geometry()));
            if (qEnvironmentVariableIsSet("MIVO_SAVE_GRABS"))
                d.grab().save(QStringLiteral("/tmp/form_slip97yprn_openbox.png"));
            d.hide();
            // Unmapped before the next show, so that show is framed anew.
            QTRY_VERIFY_WITH_TIMEOUT(!d.windowHandle()->isExposed(), kXWaitMs);
        }
        ReleaseSharedMvPrinter();
    }
    // Answered in a real message box, which takes the window's activation: the focus comes
    // back with it, and must still count as an entry into the field it goes to.
    void guidanceAfterNoInARealBox_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("guidance");
        QTest::newRow("quit") << int(Qt::Key_F2) << QStringLiteral("終了しますか?")
                              << QStringLiteral("Edit_Zip")
                              << QStringLiteral("お届け先の郵便番号を入力して下さい");
        QTest::newRow("print") << int(Qt::Key_F11) << QStringLiteral("印刷しますか?")
                               << QStringLiteral("Edit_G1")
                               << QStringLiteral("品名を入力して下さい");
    }
    void guidanceAfterNoInARealBox() {
        QFETCH(int, key);
        QFETCH(QString, question);
        QFETCH(QString, field);
        QFETCH(QString, guidance);
        StartedWindow run;
        TForm_Main* w = run.w.get();
        QVERIFY(activateAndWait(w));
        auto* target = w->findChild<QLineEdit*>(field);
        QVERIFY(target);
        target->setText(QStringLiteral("12345"));
        w->Edit_tel->setText(QStringLiteral("0312"));
        w->Edit_tel->setFocus();
        QTRY_COMPARE_WITH_TIMEOUT(w->Panel_HelpMess->text(),
                                  QStringLiteral("お届け先のでんわを入力して下さい"), kXWaitMs);
        w->Edit_tel->setCursorPosition(1);
        if (key == Qt::Key_F2) { // the focus comes back where it was: start there
            w->Edit_Zip->setFocus();
            w->Edit_Zip->setCursorPosition(2);
            w->Panel_HelpMess->clear();
        }

        // The box opens inside the key's handler, after however long that takes: look for it
        // until it is there, then answer it.
        QString asked;
        bool answered = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || answered)
                return;
            asked = box->text();
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("いいえ(&N)")) {
                    answered = true;
                    b->click();
                }
        });
        poll.start(20);
        mivo::MessageBox::setScripted(false);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        mivo::MessageBox::setScripted(true);
        poll.stop();
        QVERIFY(answered);
        QCOMPARE(asked, question);
        QVERIFY(w->isVisible());
        // The window manager hands the activation back to the window, in its own time.
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), kXWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), kXWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w->Panel_HelpMess->text(), guidance, kXWaitMs);
        QCOMPARE(target->cursorPosition(), 5);
        QVERIFY(!target->hasSelectedText());

        // A later return from another window is still no entry.
        w->Panel_HelpMess->clear();
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other, kXWaitMs));
        QVERIFY(activateAndWait(&other));
        QVERIFY(activateAndWait(w));
        QTRY_VERIFY_WITH_TIMEOUT(target->hasFocus(), kXWaitMs);
        QCOMPARE(w->Panel_HelpMess->text(), QString());
    }
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
