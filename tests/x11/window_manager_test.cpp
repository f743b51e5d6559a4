// Windows under a real window manager, which frames them after they are shown: sizes meant as
// outer sizes must hold with that frame, from the first show on.
#include "printer/form_slip97yprn.h"

#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

class WindowManagerTest : public QObject {
    Q_OBJECT
private slots:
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
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        TForm_SLIP97YPrn d({top, left, slip, printer, &index, &folder}, &main);
        for (int show = 0; show < 2; ++show) {
            d.show();
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            // Framed: the window manager's decoration is part of the outer size.
            QTRY_VERIFY(d.frameGeometry().size() != d.size());
            QTRY_COMPARE(d.frameGeometry().size(), QSize(190, 160));
            d.hide();
        }
    }
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
