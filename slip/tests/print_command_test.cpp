/*
 * Drives the print command against a fake printer platform that records each submitted job. A
 * Fixture keeps a raw pointer to the fake beside the TMvPrinter that owns it, so tests can inspect
 * jobs and set refuseJobs after ownership moves. The tests cover dpi derived through the driver's
 * scale and a zero scale failing before any job. They also check a successful job's title and PDF
 * header, and that a renderer error or a refused delivery leaves nothing submitted and no canvas
 * open.
 */
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "slip/print_command.h"
#include "slip/slip_types.h"

#include <QApplication>

#include <gtest/gtest.h>

using namespace slip;
using namespace mvprn;

namespace {

struct Fixture {
    FakePrinterPlatform* fake;
    std::unique_ptr<TMvPrinter> printer;
};

Fixture make(Resolution res, std::optional<std::int16_t> scale) {
    auto platform = FakePrinterPlatform::withOnePrinter(res, scale);
    // Taken before the move, because the unique_ptr is empty afterwards while the object lives on
    // inside the printer.
    FakePrinterPlatform* raw = platform.get();
    return {raw, std::make_unique<TMvPrinter>(std::move(platform))};
}

SlipEntry slip712() {
    SlipEntry e;
    e.ComboBox_SEL = slipTypes()[0].sjis;
    e.Edit_Zip = "123-4567";
    e.Label_dpix = e.Label_dpiy = "600";
    return e;
}

} // namespace

TEST(PrintCommand, ResolutionIsCorrectedByTheDriversScale) {
    struct Case {
        Resolution res;
        std::optional<std::int16_t> scale;
        const char* dpix;
        const char* dpiy;
    };
    // Per these rows the dpi is resolution times 100 over the scale: 360 at 50 gives 720, 300 and
    // 600 at 150 give 200 and 400, and 600 at 65535 truncates to 0.
    const Case cases[] = {
        {{600, 600}, std::nullopt, "600", "600"}, // no scale field: 100
        {{360, 360}, 50, "720", "720"},
        {{300, 600}, 150, "200", "400"},
        {{600, 600}, -1, "0", "0"}, // read unsigned: 65535 percent
    };
    for (const auto& c : cases) {
        auto f = make(c.res, c.scale);
        const JobResolution r = measureJobResolution(*f.printer);
        EXPECT_EQ(r.dpix.toStdString(), c.dpix);
        EXPECT_EQ(r.dpiy.toStdString(), c.dpiy);
    }
}

TEST(PrintCommand, ScaleZeroIsADivisionErrorBeforeAnyJob) {
    auto f = make({600, 600}, 0);
    EXPECT_THROW(measureJobResolution(*f.printer), DivisionByZero);
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);
    EXPECT_TRUE(f.fake->submitted.empty());
}

TEST(PrintCommand, OneJobWithTheTitle) {
    auto f = make({600, 600}, std::nullopt);
    printSlipJob(*f.printer, TMv_d97_Dot{}, slip712());
    ASSERT_EQ(f.fake->submitted.size(), 1u);
    EXPECT_EQ(f.fake->submitted[0].title, QStringLiteral("mivo_DUZIDOR  "));
    EXPECT_TRUE(f.fake->submitted[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);
}

TEST(PrintCommand, RendererErrorAbortsAndLeavesNoJob) {
    auto f = make({600, 600}, std::nullopt);
    SlipEntry bad = slip712();
    bad.Label_Prn_Left = "abc";
    EXPECT_THROW(printSlipJob(*f.printer, TMv_d97_Dot{}, bad), ConvertError);
    EXPECT_TRUE(f.fake->submitted.empty());
    EXPECT_EQ(f.printer->GetCanvas(), nullptr); // no job left open
    // The printer is free for the next slip.
    printSlipJob(*f.printer, TMv_d97_Dot{}, slip712());
    EXPECT_EQ(f.fake->submitted.size(), 1u);
}

TEST(PrintCommand, RefusedDeliveryIsReportedAndNoJobStaysOpen) {
    auto f = make({600, 600}, std::nullopt);
    f.fake->refuseJobs = true;
    EXPECT_THROW(printSlipJob(*f.printer, TMv_d97_Dot{}, slip712()), std::exception);
    EXPECT_TRUE(f.fake->submitted.empty());
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv); // pages are painted with fonts
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
