// The print offsets as the entry window and its adjustment dialog handle them together.
#include "window_fixture.h"

#include "app/sjis_text.h"
#include "platform/profile_file.h"
#include "printer/form_slip97yprn.h"
#include "widgets/mv_num_edit.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

class PrintOffsetsTest : public QObject {
    Q_OBJECT
private slots:
    void adjustButtonOpensTheDialogModallyAndRegisters() {
        StartedWindow run;
        TForm_Main& w = *run.w;
        w.Label_Prn_Top->setText(QStringLiteral("-12"));
        w.Label_Prn_Left->setText(QString());
        const QString slipType = w.ComboBox_SEL->currentText();

        bool modal = false;
        QString title, shownTop;
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TForm_SLIP97YPrn*>(QApplication::activeModalWidget());
            QVERIFY(d);
            modal = d == w.Form_SLIP97YPrn;
            title = d->windowTitle();
            shownTop = d->MvNumEdit_TOP->Text();
            QTest::keyClicks(d->MvNumEdit_TOP, QStringLiteral("25"));
            mivo::MessageBox::queueAnswer(true);
            d->BitBtn_MRGN->click();
        });
        w.BitBtn_PrnSet2->click();
        QVERIFY(modal);
        QCOMPARE(title, QStringLiteral("印字位置調整"));
        QCOMPARE(shownTop, QStringLiteral("-12"));
        QCOMPARE(w.Label_Prn_Top->text(), QStringLiteral("25"));
        QVERIFY(!w.Form_SLIP97YPrn->isVisible());
        const QByteArray ini = run.file(QStringLiteral("mivo_a500.ini"));
        const std::string section = mivo::toSjis(slipType);
        QVERIFY(!section.empty());
        QCOMPARE(mivo::ProfileFile::lookup(ini.toStdString(), section, "mvPrn_Top"), "25");
        QCOMPARE(mivo::ProfileFile::lookup(ini.toStdString(), section, "mvPrn_Left"), "");
    }
};

QTEST_MAIN(PrintOffsetsTest)
#include "print_offsets_test.moc"
