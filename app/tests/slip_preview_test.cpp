// The F9 preview: the same page the print job delivers, its zooms, its "印刷", and following
// the offsets while they are adjusted.
#include "window_fixture.h"

#include "app/sjis_text.h"
#include "app/slip_preview.h"
#include "platform/codepage.h"
#include "printer/form_slip97yprn.h"
#include "slip/print_command.h"
#include "slip/slip_types.h"
#include "widgets/fonts.h"
#include "widgets/mv_num_edit.h"

#include <QComboBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <cmath>

using namespace mvprn;

namespace {

slip::SlipEntry fullSlip(int type, Resolution dpi) {
    const auto sj = [](const char* utf8) { return cp932::fromUtf8(utf8); };
    slip::SlipEntry e;
    e.Edit_Zip = "123-4567";
    e.Edit_Add1 = sj("東京都千代田区丸の内");
    e.Edit_Add2 = sj("１－２－３");
    e.Edit_Custo1 = sj("山田太郎");
    e.Edit_tel = "03-1234-5678";
    e.CheckBox_My = true;
    e.Edit_MyZip = "987-6543";
    e.Edit_MyADD1 = sj("大阪府大阪市北区");
    e.Edit_My = sj("佐藤花子");
    e.Edit_MyTEL = "06-9876-5432";
    e.Edit_G1 = sj("書籍");
    e.CheckBox_Date_1 = true;
    e.DateTimePicker_1 = std::chrono::year{2026} / 12 / 6;
    e.CheckBox_t2 = e.CheckBox_t72 = e.CheckBox_n1 = true;
    e.ComboBox_SEL = slip::slipTypes()[static_cast<std::size_t>(type)].sjis;
    e.ComboBox_SELIndex = type;
    e.ComboBox_FontSize = 1;
    e.Label_dpix = std::to_string(dpi.x);
    e.Label_dpiy = std::to_string(dpi.y);
    e.Label_Prn_Top = "15";
    e.Label_Prn_Left = "-20";
    return e;
}

// How dark a pixel of a Grayscale8 image is; nothing outside it.
int inkAt(const QImage& grey, int x, int y) {
    return x < grey.width() && y < grey.height() ? 255 - grey.constScanLine(y)[x] : 0;
}

// The first row holding ink, from the top.
int firstInkRow(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                return y;
    return -1;
}

} // namespace

class SlipPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mivo::registerFontSubstitutions(); }

    // The preview's page against the PDF the print job hands to the print system, both as
    // pixels at the printer's resolution: ink where the other has ink, up to anti-aliasing.
    void previewEqualsThePrintedPage_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("dpix");
        QTest::addColumn<int>("dpiy");
        QTest::addColumn<QMarginsF>("margins");
        QTest::addColumn<int>("lonePercent"); // glyphs squeezed across differ more at the edges
        QTest::newRow("ﾕ00720 600 dpi, 4 mm borders")
            << 1 << 600 << 600 << QMarginsF(4, 4, 4, 4) << 1;
        QTest::newRow("ﾕ00725 300x600, uneven borders")
            << 3 << 300 << 600 << QMarginsF(6.35, 4.23, 3.1, 5) << 3;
    }
    void previewEqualsThePrintedPage() {
        QFETCH(int, type);
        QFETCH(int, dpix);
        QFETCH(int, dpiy);
        QFETCH(QMarginsF, margins);
        QFETCH(int, lonePercent);
        auto platform = FakePrinterPlatform::withOnePrinter({dpix, dpiy}, std::nullopt);
        platform->list[0].marginsMm = margins;
        FakePrinterPlatform* fake = platform.get();
        TMvPrinter printer(std::move(platform));
        printer.SetIndex(0);
        const slip::SlipEntry entry = fullSlip(type, {dpix, dpiy});
        slip::printSlipJob(printer, slip::TMv_d97_Dot{}, entry);
        QCOMPARE(fake->submitted.size(), std::size_t{1});

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("job.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(fake->submitted[0].pdf);
        f.close();
        const QString png = dir.filePath(QStringLiteral("job"));
        QCOMPARE(
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QString::number(dpiy), QStringLiteral("-gray"),
                               QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, png}),
            0);
        QImageReader::setAllocationLimit(0); // a page at 600 dpi is larger than Qt's default
        const QImage printed =
            QImage(png + QStringLiteral(".png")).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!printed.isNull());

        const PageGeometry geometry = fake->pageGeometry(QStringLiteral("P1"), DeviceMode{});
        const QImage preview =
            mivo::renderPreviewPage(slip::TMv_d97_Dot{}, entry, geometry, 1.0, false)
                .convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(std::abs(preview.width() - printed.width()) <= 1);
        QVERIFY(std::abs(preview.height() - printed.height()) <= 1);

        // Ink in one image with no ink within two dots of it in the other is a real difference;
        // edges that differ in grey, and strokes a dot bolder in the PDF's unhinted glyphs, are
        // how the two rasterisers draw the same outline.
        const int rows = dpiy * 9 / 2;
        const auto unmatched = [rows](const QImage& a, const QImage& b) {
            int ink = 0, lone = 0;
            // The slip lies in the top four and a half inches of the page.
            for (int y = 2; y + 2 < std::min(a.height(), rows); ++y)
                for (int x = 2; x + 2 < a.width(); ++x) {
                    if (inkAt(a, x, y) < 160)
                        continue;
                    ++ink;
                    int near = 0;
                    for (int dy = -2; dy <= 2; ++dy)
                        for (int dx = -2; dx <= 2; ++dx)
                            near = std::max(near, inkAt(b, x + dx, y + dy));
                    lone += near < 64;
                }
            return std::pair{ink, lone};
        };

        const auto [inkPreview, lonePreview] = unmatched(preview, printed);
        const auto [inkPrinted, lonePrinted] = unmatched(printed, preview);
        QVERIFY2(inkPreview > 50000, qPrintable(QString::number(inkPreview)));
        QVERIFY2(lonePreview * 100 < inkPreview * lonePercent &&
                     lonePrinted * 100 < inkPrinted * lonePercent,
                 qPrintable(QStringLiteral("%1 of %2, %3 of %4")
                                .arg(lonePreview)
                                .arg(inkPreview)
                                .arg(lonePrinted)
                                .arg(inkPrinted)));
    }

    void zoomsAreFitPhysicalSizeAndDouble() {
        int prints = 0;
        PageGeometry a4; // 210 x 297 mm at 600 dpi
        mivo::TForm_Preview preview({[] {
                                         return fullSlip(2, {600, 600});
                                     },
                                     [&] { return a4; }, [&] { ++prints; }});
        preview.show();
        preview.refresh();
        // "全体" shows the form's boxes whole within the window.
        const QRectF area = preview.fitArea();
        QVERIFY(area.width() * preview.scale() <= preview.width());
        QVERIFY(area.height() * preview.scale() <= preview.height());

        preview.BitBtn_100->click();
        const double screenDpi = preview.screen()->physicalDotsPerInchY();
        QVERIFY(std::abs(preview.image().width() - 210 / 25.4 * screenDpi) <= 1);
        QVERIFY(std::abs(preview.image().height() - 297 / 25.4 * screenDpi) <= 1);
        const int actual = preview.image().width();
        preview.BitBtn_200->click();
        QVERIFY(std::abs(preview.image().width() - 2 * actual) <= 1);

        QCOMPARE(prints, 0);
        preview.BitBtn_Print->click();
        QCOMPARE(prints, 1);
    }

    // F9 on the entry window shows the next F11's page; the offsets typed in the adjustment
    // dialog, or converted there from millimetres, move its texts at once, before they are
    // registered.
    void entryWindowPreviewFollowsTheOffsetsBeingAdjusted_data() {
        QTest::addColumn<bool>("millimetres");
        QTest::newRow("dots typed") << false;
        QTest::newRow("millimetres converted") << true;
    }
    void entryWindowPreviewFollowsTheOffsetsBeingAdjusted() {
        QFETCH(bool, millimetres);
        StartedWindow s;
        TForm_Main& w = *s.w;
        w.ComboBox_SEL->setCurrentIndex(2);
        w.Edit_Zip->setText(QStringLiteral("123-4567"));
        QTest::keyClick(w.Edit_Zip, Qt::Key_F9);
        QVERIFY(w.Form_Preview->isVisible());
        w.Form_Preview->BitBtn_100->click();
        const int before = firstInkRow(w.Form_Preview->image());
        QVERIFY(before > 0);

        const QString registered = w.Label_Prn_Top->text();
        w.Form_SLIP97YPrn->show();
        TForm_SLIP97YPrn& d = *w.Form_SLIP97YPrn;
        if (millimetres) { // the printer in force has 600 dpi
            d.BitBtn_MM->click();
            d.MvNumEdit_MMTop->setText(QStringLiteral("25.4"));
            d.BitBtn_MMToDots->click();
            QCOMPARE(d.MvNumEdit_TOP->Text(), QStringLiteral("600"));
        } else {
            d.MvNumEdit_TOP->setText(QStringLiteral("600")); // an inch down
        }
        const int after = firstInkRow(w.Form_Preview->image());
        const double inch = w.Form_Preview->screen()->physicalDotsPerInchY();
        QVERIFY2(std::abs(after - before - inch) <= 2,
                 qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QCOMPARE(w.Label_Prn_Top->text(), registered); // nothing registered
        w.Form_SLIP97YPrn->hide();
    }
};

QTEST_MAIN(SlipPreviewTest)
#include "slip_preview_test.moc"
