// The calibration sheet as the printer's job delivers it: one page under the job title, its
// crosses where F11 puts those texts with offset 0, on square and non-square printers.
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "slip/calibration_sheet.h"
#include "slip/print_command.h"
#include "slip/slip_types.h"
#include "test_support/pdf_words.h"
#include "test_support/slip_run.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace slip;
using namespace mvprn;

TEST(CalibrationSheet, CrossesStandWhereTheTextsBeginWithoutOffsets) {
    struct Case {
        std::size_t type;
        Resolution dpi;
        QMarginsF marginsMm;
    };
    const Case cases[] = {
        {0, {360, 180}, {3.0, 5.0, 3.0, 5.0}},
        {1, {180, 360}, {0.0, 4.2, 0.0, 0.0}},
        {4, {600, 600}, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases) {
        auto platform = FakePrinterPlatform::withOnePrinter(c.dpi);
        platform->list[0].marginsMm = c.marginsMm;
        FakePrinterPlatform* fake = platform.get();
        TMvPrinter printer(std::move(platform));
        printer.SetIndex(0);
        printCalibrationSheet(printer, c.type);
        ASSERT_EQ(fake->submitted.size(), 1u);
        EXPECT_EQ(fake->submitted[0].title, jobTitle());

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sheet.pdf"));
        ASSERT_TRUE(mivo::test::writeFile(pdf, fake->submitted[0].pdf));

        const auto marks = calibrationMarks(c.type);
        ASSERT_EQ(marks.size(), 3u);
        for (const CalibrationMark& m : marks) {
            // In printer dots of each axis from the paper's corner.
            const double x =
                c.marginsMm.left() * c.dpi.x / 25.4 + std::round(m.at.x * c.dpi.x / 160.0);
            const double y =
                c.marginsMm.top() * c.dpi.y / 25.4 + std::round(m.at.y * c.dpi.y / 160.0);
            // The cross and its ruler fill 12 mm each way.
            const int hx = int(14 * c.dpi.x / 25.4), hy = int(14 * c.dpi.y / 25.4);
            const QRect crop(int(x) - hx, int(y) - hy, 2 * hx, 2 * hy);
            const QImage around = mivo::test::pdfRaster(pdf, c.dpi.x, c.dpi.y, crop);
            ASSERT_FALSE(around.isNull());
            const QPointF found = mivo::test::crossCentre(around) + QPointF(crop.topLeft());
            EXPECT_NEAR(found.x(), x, 1.0) << m.label.toStdString() << " type " << c.type;
            EXPECT_NEAR(found.y(), y, 1.0) << m.label.toStdString() << " type " << c.type;
        }
    }
}
