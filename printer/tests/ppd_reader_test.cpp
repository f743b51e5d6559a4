#include "printer/ppd_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using mvprn::ppdDefaultPaper;

namespace {

// The entries of an impact printer's PPD that tell its paper, around a default put first.
std::string impactPpd(const std::string& defaultPageSize) {
    return "*PPD-Adobe: \"4.3\"\n"
           "*% a comment: *DefaultPageSize: A3\n"
           "*HWMargins: 18 36 18 36\n"
           "*CustomPageSize True: \"pop pop pop pop pop\n"
           "*PaperDimension A4: \"1 1\"\n"
           "\"\n*End\n"
           "*DefaultPageSize: " +
           defaultPageSize +
           "\n"
           "*PageSize A4/A4: \"%% FoomaticRIPOptionSetting: PageSize=A4\"\n"
           "*ImageableArea Letter/US Letter: \"18 36 594 756\"\n"
           "*ImageableArea A4/A4: \"18 36 577 806\"\n"
           "*ImageableArea Wide/Past the paper: \"0 0 600.5 842\"\n"
           "*PaperDimension Letter/US Letter: \"612 792\"\n"
           "*PaperDimension A4/A4: \"595 842\"\n"
           "*PaperDimension FanFoldGerman/German Standard Fanfold (8.5x12): \"612 864\"\n"
           "*PaperDimension Wide/Past the paper: \"595 842\"\n"
           "*PaperDimension Huge/Huge: \"99999999 792\"\n"
           "*PaperDimension Broken/Broken: \"612 abc\"\n";
}

} // namespace

TEST(PpdReader, TheDefaultPaperInEveryFormAPpdWritesIt) {
    struct Case {
        std::string defaultPageSize;
        int width, length;            // hundredths of a millimetre
        int left, bottom, right, top; // hundredths of a millimetre
    };
    const Case cases[] = {
        // Custom sizes in each unit, bordered by the hardware margins (18 and 36 points).
        {"Custom.210x120mm", 21000, 12000, 635, 1270, 635, 1270},
        {"Custom.21x12cm", 21000, 12000, 635, 1270, 635, 1270},
        {"Custom.8.27x4.72in", 21006, 11989, 635, 1270, 635, 1270},
        {"Custom.595.28x340.16", 21000, 12000, 635, 1270, 635, 1270}, // points without a unit
        {"Custom.595x340pt", 20990, 11994, 635, 1270, 635, 1270},
        {"Custom.0.75x0.5ft", 22860, 15240, 635, 1270, 635, 1270},
        {"Custom.0.21x0.12m", 21000, 12000, 635, 1270, 635, 1270},
        {"Custom.210X120MM", 21000, 12000, 635, 1270, 635, 1270},
        {"Custom..5x11in", 1270, 27940, 0, 0, 0, 0}, // too narrow for its borders: none
        // Named sizes by their dimension, bordered by their own printable area.
        {"A4", 20990, 29704, 635, 1270, 635, 1270},
        {"Letter", 21590, 27940, 635, 1270, 635, 1270},
        {"Wide", 20990, 29704, 0, 0, 0, 0}, // an area past the paper leaves no border there
        // No area of its own: the hardware margins.
        {"FanFoldGerman", 21590, 30480, 635, 1270, 635, 1270},
    };
    for (const Case& c : cases) {
        const auto paper = ppdDefaultPaper(impactPpd(c.defaultPageSize));
        ASSERT_TRUE(paper) << c.defaultPageSize;
        EXPECT_EQ(paper->name, c.defaultPageSize);
        EXPECT_EQ(paper->width, c.width) << c.defaultPageSize;
        EXPECT_EQ(paper->length, c.length) << c.defaultPageSize;
        EXPECT_EQ((std::vector<int>{paper->left, paper->bottom, paper->right, paper->top}),
                  (std::vector<int>{c.left, c.bottom, c.right, c.top}))
            << c.defaultPageSize;
    }
}

TEST(PpdReader, NoDefaultPaperFromWhatTellsNone) {
    const std::string unreadable[] = {
        "Custom.210x120furlong",
        "Custom.210x",
        "Custom.x120mm",
        "Custom.-210x120mm",
        "Custom.0x0",
        "Custom.210x120mm trailing",
        "Custom.9999999999x120mm",
        "Custom.210x999999mm", // longer than any page
        "custom.210x120mm",    // a driver knows custom sizes by "Custom." only
        "A5",                  // no dimension for it
        "Huge",
        "Broken",
        "",
    };
    for (const std::string& name : unreadable)
        EXPECT_FALSE(ppdDefaultPaper(impactPpd(name))) << name;

    EXPECT_FALSE(ppdDefaultPaper("")) << "an empty file";
    EXPECT_FALSE(ppdDefaultPaper("*PaperDimension A4: \"595 842\"\n")) << "no default";
    EXPECT_FALSE(ppdDefaultPaper("*DefaultPageSize: A4\n*PaperDimension A4: \"595 842")) << "cut";
    EXPECT_FALSE(ppdDefaultPaper(std::string("*DefaultPageSize: A4\0\n", 21) + "\xff\xfe*:*"));
}

TEST(PpdReader, ReadsFilesOfAnyLineEndWithoutBordersWhenTheyStateNone) {
    for (const char* eol : {"\r\n", "\r", "\n"}) {
        const std::string ppd =
            std::string("*DefaultPageSize: Custom.100x150mm") + eol + "*HWMargins: 0 0 0 0" + eol;
        const auto paper = ppdDefaultPaper(ppd);
        ASSERT_TRUE(paper);
        EXPECT_EQ(paper->width, 10000);
        EXPECT_EQ(paper->length, 15000);
        EXPECT_EQ(paper->left + paper->bottom + paper->right + paper->top, 0);
    }
    const auto bare = ppdDefaultPaper("*DefaultPageSize: Custom.100x150mm\n*HWMargins: 1 2 x\n");
    ASSERT_TRUE(bare) << "unreadable margins are no margins";
    EXPECT_EQ(bare->left + bare->bottom + bare->right + bare->top, 0);
}

// A paper the user named, whatever the default: measured as the default would be.
TEST(PpdReader, AnyPaperOfThePpdByItsChoice) {
    const std::string ppd = impactPpd("A4");
    const auto letter = mvprn::ppdPaper(ppd, "Letter");
    ASSERT_TRUE(letter);
    EXPECT_EQ(letter->width, 21590);
    EXPECT_EQ(letter->top, 1270);
    const auto form = mvprn::ppdPaper(ppd, "Custom.9x5in");
    ASSERT_TRUE(form);
    EXPECT_EQ(form->length, 12700);
    EXPECT_EQ(form->left, 635) << "the hardware margins";
    for (const char* none : {"A3", "", "iso_a5_148x210mm", "Broken"})
        EXPECT_FALSE(mvprn::ppdPaper(ppd, none)) << none;
}
