/*
 * Exercises TMvPrinter over a FakePrinterPlatform whose printer list, default name, ports, server
 * state and counters each test scripts. The tests cover how visible indexes skip hidden printers
 * and the exceptions and messages each getter raises. They also check when capability lists are
 * queried again, and how printer changes found on activation or SystemSettingsChanged are applied,
 * including looks held on a worker thread by a FakeGate. Finally, a job must reach the platform
 * only through EndDoc. The printer owns the fake, so the raw pointer the tests keep is only usable
 * while the printer lives.
 */
#include "event_loop.h"
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace mvprn;
using mivo::test::becomeActiveAgain;
using mivo::test::turnUntil;

namespace {

// fake is a non-owning pointer into the platform that printer owns; resetting printer leaves it
// dangling, which is why the shutdown test keeps its own shared gate.
struct Fixture {
    FakePrinterPlatform* fake;
    std::unique_ptr<TMvPrinter> printer;
};

// Fills the fake before handing it over, so TMvPrinter sees the list and default name from its
// first query.
Fixture make(std::vector<FakePrinter> printers, QString defaultName = {}) {
    auto platform = std::make_unique<FakePrinterPlatform>();
    platform->list = std::move(printers);
    platform->defaultName = std::move(defaultName);
    // Taken before the move: once std::move(platform) runs, the unique_ptr is empty and get()
    // would give null.
    FakePrinterPlatform* raw = platform.get();
    return {raw, std::make_unique<TMvPrinter>(std::move(platform))};
}

// A printer flagged kAttributeHidden: still in the platform list, but left out of TMvPrinter's
// visible names and indexes.
FakePrinter hidden(const QString& name) {
    return FakePrinter::standard(name, kAttributeHidden);
}

// Returns what() of an exception of type E, or a marker when nothing is thrown; an exception of
// another type escapes and fails the test, so one text comparison checks both type and message.
template <class E> std::string messageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing raised)";
}

} // namespace

// P2 is hidden, so visible index 1 is P3, which sits at platform index 2; the default P1 is
// visible index 0.
TEST(MvPrinter, VisibleIndexesSkipHiddenPrinters) {
    auto f = make({FakePrinter::standard(QStringLiteral("P1")), hidden(QStringLiteral("P2")),
                   FakePrinter::standard(QStringLiteral("P3"))},
                  QStringLiteral("P1"));
    EXPECT_EQ(f.printer->GetPrinterNames(),
              (QStringList{QStringLiteral("P1"), QStringLiteral("P3")}));
    EXPECT_EQ(f.printer->GetIndex(), 0);
    f.printer->SetIndex(1);
    EXPECT_EQ(f.printer->PlatformIndex(), 2);
    EXPECT_EQ(f.printer->GetIndex(), 1);
}

TEST(MvPrinter, SetIndexRangeAndSystemDefault) {
    auto f = make({FakePrinter::standard(QStringLiteral("P1")), hidden(QStringLiteral("P2")),
                   FakePrinter::standard(QStringLiteral("P3"))},
                  QStringLiteral("P3"));
    // Start away from the default P3 so that SetIndex(-1) is seen to move to it, visible index 1.
    f.printer->SetIndex(0);
    f.printer->SetIndex(-1);
    EXPECT_EQ(f.printer->GetIndex(), 1);

    f.printer->SetIndex(0);
    // With two visible printers the accepted indexes are -1 through 1, so each of these is out of
    // range.
    for (int bad : {-2, 2, 99}) {
        EXPECT_EQ(messageOf<EMVPrinterRangeError>([&] { f.printer->SetIndex(bad); }),
                  "TMvPrinter.SetIndex: Index is out of Range")
            << bad;
        EXPECT_EQ(f.printer->GetIndex(), 0) << "a refused index changes nothing";
    }
}

TEST(MvPrinter, WithoutSystemDefaultTheFirstVisiblePrinterStandsIn) {
    // No default name is given, and SetIndex(-1) lands on P1 at visible index 0 because the hidden
    // H does not count.
    auto f = make({hidden(QStringLiteral("H")), FakePrinter::standard(QStringLiteral("P1"))});
    f.printer->SetIndex(-1);
    EXPECT_EQ(f.printer->GetIndex(), 0);
}

TEST(MvPrinter, SameIndexKeepsChosenSettingsAnotherResetsThem) {
    auto f = make(
        {FakePrinter::standard(QStringLiteral("P1")), FakePrinter::standard(QStringLiteral("P2"))});
    f.printer->SetIndex(0);
    // What the setup dialog does after OK: B5 from the hand feed.
    DeviceMode chosen = f.printer->CurrentDeviceMode();
    chosen.paperSize = 13;
    chosen.defaultSource = 4;
    // The chosen mode, with paper code 13 and source 4, is stored for index 0; after Refresh both
    // sit at index 1 in the standard fake lists.
    f.printer->SetDevice(0, chosen);
    f.printer->Refresh();
    ASSERT_EQ(f.printer->GetPaperSizeIndex(), 1);
    ASSERT_EQ(f.printer->GetBinIndex(), 1);

    // Reselecting the index already current keeps the mode passed to SetDevice.
    f.printer->SetIndex(0);
    EXPECT_EQ(f.printer->GetPaperSizeIndex(), 1);
    EXPECT_EQ(f.printer->GetBinIndex(), 1);

    // Moving to another printer and back drops that mode, and the printer's own defaults at index
    // 0 return.
    f.printer->SetIndex(1);
    f.printer->SetIndex(0);
    EXPECT_EQ(f.printer->GetPaperSizeIndex(), 0);
    EXPECT_EQ(f.printer->GetBinIndex(), 0);
}

TEST(MvPrinter, NoVisiblePrinterRaisesNoPrinterEverywhere) {
    // Both an empty list and one of only hidden printers leave no visible printer.
    const std::vector<std::vector<FakePrinter>> cases = {{}, {hidden(QStringLiteral("H1"))}};
    for (const auto& printers : cases) {
        auto f = make(printers);
        TMvPrinter& p = *f.printer;
        int x = 0, y = 0;
        // All ten calls, SetIndex(-1) included, are expected to raise EMvPrinterNoPrinter with one
        // shared message.
        const std::vector<std::function<void()>> calls = {
            [&] { p.GetIndex(); },          [&] { p.SetIndex(0); },
            [&] { p.SetIndex(-1); },        [&] { p.GetPrinterNames(); },
            [&] { p.GetResolution(x, y); }, [&] { p.GetScale(); },
            [&] { p.GetPaperSizeNames(); }, [&] { p.GetPaperSizeIndex(); },
            [&] { p.GetBinNames(); },       [&] { p.GetBinIndex(); },
        };
        for (std::size_t i = 0; i < calls.size(); ++i)
            EXPECT_EQ(messageOf<EMvPrinterNoPrinter>(calls[i]),
                      "TMvPrinter.CheckNoPrinter: No Printer")
                << "call " << i << " with " << printers.size() << " printers";
        // GetPorts is the one call that still answers, with one port per platform printer, hidden
        // ones counted.
        EXPECT_TRUE(p.GetPorts().size() == static_cast<qsizetype>(printers.size()));
    }
}

TEST(MvPrinter, HiddenCurrentPrinterIsIllegalButCanBeLeft) {
    // The system default is the hidden H, so the current printer has no visible index; GetIndex
    // then raises EMvPrinterIllegalIndex rather than NoPrinter.
    auto f = make({hidden(QStringLiteral("H")), FakePrinter::standard(QStringLiteral("P1"))},
                  QStringLiteral("H"));
    EXPECT_EQ(messageOf<EMvPrinterIllegalIndex>([&] { f.printer->GetIndex(); }),
              "TMvPrinter.GetIndex: Printers.PrinterIndex is Illegal");
    // Choosing a visible printer leaves the illegal state without any error.
    f.printer->SetIndex(0);
    EXPECT_EQ(f.printer->GetIndex(), 0);
}

TEST(MvPrinter, ResolutionAndScale) {
    FakePrinter plain = FakePrinter::standard(QStringLiteral("P1"));
    plain.resolution = {360, 180};
    FakePrinter scaled = FakePrinter::standard(QStringLiteral("P2"));
    // The scale is read only when DM_SCALE is set in fields; P1 lacks the flag and GetScale
    // answers 100.
    scaled.defaults.fields |= DM_SCALE;
    scaled.defaults.scale = 50;
    auto f = make({plain, scaled});
    f.printer->SetIndex(0);
    int x = 0, y = 0;
    f.printer->GetResolution(x, y);
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 180);
    EXPECT_EQ(f.printer->GetScale(), 100) << "no scale field";
    f.printer->SetIndex(1);
    EXPECT_EQ(f.printer->GetScale(), 50);
}

TEST(MvPrinter, RepeatedCodesPaperTakesFirstBinTakesLast) {
    FakePrinter p = FakePrinter::standard(QStringLiteral("P1"));
    // Paper code 9 and bin code 1 each appear twice; answers of 1 and 2 mean the default paper
    // code resolves to its first match and the default bin code to its last.
    p.papers = {
        {13, QStringLiteral("B5")}, {9, QStringLiteral("A4")}, {9, QStringLiteral("A4 (2)")}};
    p.bins = {{1, QStringLiteral("上段")},
              {4, QStringLiteral("手差し")},
              {1, QStringLiteral("上段 (2)")}};
    auto f = make({p});
    EXPECT_EQ(f.printer->GetPaperSizeIndex(), 1);
    EXPECT_EQ(f.printer->GetBinIndex(), 2);
    // Bin names that repeat a code are all listed, not merged.
    EXPECT_EQ(f.printer->GetBinNames().size(), 3);
}

TEST(MvPrinter, PaperAndBinFailuresCarryTheirMessages) {
    FakePrinter noInfo = FakePrinter::standard(QStringLiteral("noInfo"));
    // Empty lists give the NoInfo errors.
    noInfo.papers.clear();
    noInfo.bins.clear();
    FakePrinter unsupported = FakePrinter::standard(QStringLiteral("unsupported"));
    // Only DM_ORIENTATION is left in fields, so paper size and bin count as unsupported even
    // though their lists exist.
    unsupported.defaults.fields = DM_ORIENTATION;
    FakePrinter unknownCodes = FakePrinter::standard(QStringLiteral("unknownCodes"));
    // Codes absent from the standard lists: the name lists still load, and only the index lookups
    // fail.
    unknownCodes.defaults.paperSize = 70;
    unknownCodes.defaults.defaultSource = 15;

    struct Case {
        // Visible index selected before the call runs.
        int printer;
        std::function<void(TMvPrinter&)> call;
        std::string message;
    };
    const std::vector<Case> cases = {
        {0, [](TMvPrinter& p) { p.GetPaperSizeNames(); },
         "TMvPrinter.GetPaperSizeNames: No Papersize Info Available"},
        {0, [](TMvPrinter& p) { p.GetPaperSizeIndex(); },
         "TMvPrinter.GetPaperSizeIndex: No Papersize Info Available"},
        {0, [](TMvPrinter& p) { p.GetBinNames(); },
         "TMvPrinter.GetBinNames: No Bin Info Available"},
        {0, [](TMvPrinter& p) { p.GetBinIndex(); },
         "TMvPrinter.GetBinIndex: No Bin Info Available"},
        {1, [](TMvPrinter& p) { p.GetPaperSizeNames(); },
         "TMvPrinter.GetPaperSizeNames: PaperSize is not Supported"},
        {1, [](TMvPrinter& p) { p.GetPaperSizeIndex(); },
         "TMvPrinter.GetPaperSizeIndex: PaperSize is not Supported"},
        {1, [](TMvPrinter& p) { p.GetPaperSizeNumber(); },
         "TMvPrinter.GetPaperSizeNumber: PaperSize is not Supported"},
        {1, [](TMvPrinter& p) { p.GetBinNames(); }, "TMvPrinter.GetBinNames: Bin is not Supported"},
        {1, [](TMvPrinter& p) { p.GetBinIndex(); }, "TMvPrinter.GetBinIndex: Bin is not Supported"},
        {1, [](TMvPrinter& p) { p.GetBinNumber(); },
         "TMvPrinter.GetBinNumber: Bin is not Supported"},
        {2, [](TMvPrinter& p) { p.GetPaperSizeIndex(); },
         "TMvPrinter.GetPaperSizeIndex: Cannot Get Paper Index"},
        {2, [](TMvPrinter& p) { p.GetBinIndex(); }, "TMvPrinter.GetBinIndex: Cannot Get Bin Index"},
    };
    auto f = make({noInfo, unsupported, unknownCodes});
    for (const Case& c : cases) {
        f.printer->SetIndex(c.printer);
        // Catching the base EMvPrinter lets one helper compare the messages of every subclass.
        EXPECT_EQ(messageOf<EMvPrinter>([&] { c.call(*f.printer); }), c.message);
    }
    // The class names callers catch.
    f.printer->SetIndex(0);
    // The same failures are checked by the subclass each raises, since callers catch these types.
    EXPECT_THROW(f.printer->GetPaperSizeNames(), EMvPrinterNoInfo);
    f.printer->SetIndex(1);
    EXPECT_THROW(f.printer->GetBinNames(), EMvPrinterNotSupported);
    f.printer->SetIndex(2);
    EXPECT_THROW(f.printer->GetPaperSizeIndex(), EMVPrinterPaperSizeError);
    EXPECT_THROW(f.printer->GetBinIndex(), EMvPrinterBinError);
}

TEST(MvPrinter, CapabilityListsAreReloadedOnlyWhenThePrinterChanges) {
    auto f = make(
        {FakePrinter::standard(QStringLiteral("P1")), FakePrinter::standard(QStringLiteral("P2"))});
    f.printer->SetIndex(0);
    f.printer->GetPaperSizeNames();
    // Counted after the first getter, so this includes whatever the selection and
    // GetPaperSizeNames asked; the test expects two queries.
    const int afterSelect = f.fake->capabilityQueries;
    EXPECT_EQ(afterSelect, 2);
    f.printer->GetBinNames();
    f.printer->GetPaperSizeIndex();
    // More getters and reselecting the same index must not query again.
    f.printer->SetIndex(0);
    EXPECT_EQ(f.fake->capabilityQueries, afterSelect);
    f.printer->SetIndex(1);
    EXPECT_EQ(f.fake->capabilityQueries, afterSelect + 2);
    // Switching printers and Refresh each cost two more queries.
    f.printer->Refresh();
    EXPECT_EQ(f.fake->capabilityQueries, afterSelect + 4);
}

TEST(MvPrinter, InstalledPrinterIsPickedUpOnActivation) {
    auto f = make(
        {FakePrinter::standard(QStringLiteral("P1")), FakePrinter::standard(QStringLiteral("P2"))});
    int fired = 0;
    f.printer->OnPrintersChange = [&](TMvPrinter&) { ++fired; };
    f.printer->SetIndex(1);
    f.printer->GetPaperSizeNames();

    // P0 goes in front, shifting P1 and P2 by one; TMvPrinter keeps its snapshot until it looks
    // again.
    f.fake->list.insert(f.fake->list.begin(), FakePrinter::standard(QStringLiteral("P0")));
    EXPECT_EQ(f.printer->GetPrinterNames().size(), 2) << "nothing changes before the activation";
    // The application's state signal is emitted directly, and results are checked with no event
    // loop turned, since this fake has no gate.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(fired, 0) << "the first activation follows the start, not a change";
    // An inactive-then-active pair is a return to the program, which looks at the printers again
    // and fires once.
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(f.printer->GetPrinterNames(),
              (QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")}));
    // What prints is what the window showed: P2 stays current at its new position.
    EXPECT_EQ(f.printer->GetIndex(), 2);

    // A look that finds the same printers fires nothing.
    f.printer->SystemSettingsChanged();
    EXPECT_EQ(fired, 1) << "nothing changed";

    f.fake->list.pop_back(); // P2 deleted: the system default takes over
    f.printer->SystemSettingsChanged();
    EXPECT_EQ(fired, 2);
    // No default name was given, so index 0 is the first visible printer left, P0.
    EXPECT_EQ(f.printer->GetIndex(), 0);
}

TEST(MvPrinter, PortsOnlyChangeFiresWithoutNewSnapshot) {
    auto f = make({FakePrinter::standard(QStringLiteral("P1"))});
    int fired = 0;
    f.printer->OnPrintersChange = [&](TMvPrinter&) { ++fired; };
    // Asked first so the printer holds a port list that the next look can compare against.
    f.printer->GetPorts();
    // Only the ports change, and the new one comes twice; the printers stay the same.
    f.fake->extraPorts = {QStringLiteral("LPT2:"), QStringLiteral("LPT2:")};
    f.printer->SystemSettingsChanged();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(f.printer->GetPorts(),
              (QStringList{QStringLiteral("usb://P1"), QStringLiteral("LPT2:")}))
        << "a port listed twice is kept once";
    // A second look finds the same ports and fires nothing.
    f.printer->SystemSettingsChanged();
    EXPECT_EQ(fired, 1);
}

TEST(MvPrinter, ServerDownAtActivationKeepsWhatWasKnown) {
    auto f = make({FakePrinter::standard(QStringLiteral("P1"))});
    // The look fails while the server is down, and the names known before are kept.
    f.fake->serverDown = true;
    f.printer->SystemSettingsChanged();
    f.fake->serverDown = false;
    EXPECT_EQ(f.printer->GetPrinterNames(), QStringList{QStringLiteral("P1")});
    // TakeSystemProblem hands back the stored problem and clears it.
    EXPECT_FALSE(f.printer->TakeSystemProblem().isEmpty());
    EXPECT_TRUE(f.printer->TakeSystemProblem().isEmpty()) << "told once";
}

namespace {

// Waits under the gate's mutex for up to 20 seconds until condition holds, returning false on
// timeout so the test fails instead of hanging; the predicate also covers changes made before the
// wait and spurious wakeups.
bool gateSaw(FakeGate& gate, const std::function<bool(const FakeGate&)>& condition) {
    std::unique_lock lock(gate.mutex);
    return gate.changed.wait_for(lock, std::chrono::seconds(20), [&] { return condition(gate); });
}

// Counts calls to the global printer-look observer for one scope; the destructor clears the
// observer so nothing later calls into a destroyed object.
struct LookObserver {
    int told = 0;
    LookObserver() {
        SetPrinterLookObserver([this] { ++told; });
    }
    ~LookObserver() { SetPrinterLookObserver({}); }
};

} // namespace

TEST(MvPrinter, ALookOnAWorkerIsAppliedWhenItComesAndNeverDoubled) {
    auto f = make(
        {FakePrinter::standard(QStringLiteral("P1")), FakePrinter::standard(QStringLiteral("P2"))});
    // With a gate, the fake's looks block on a worker until release(), and started and ended count
    // them for gateSaw.
    f.fake->gate = std::make_shared<FakeGate>();
    int fired = 0;
    f.printer->OnPrintersChange = [&](TMvPrinter&) { ++fired; };
    LookObserver observer;
    f.printer->SetIndex(1);
    emit qApp->applicationStateChanged(Qt::ApplicationActive); // the first, after the start

    f.fake->list.insert(f.fake->list.begin(), FakePrinter::standard(QStringLiteral("P0")));
    becomeActiveAgain();
    // With the gate, the look does not finish at once: Looking() stays true while the worker
    // waits.
    EXPECT_TRUE(f.printer->Looking());
    // A second return while the first look is pending; the gate's started count later proves no
    // second worker began.
    becomeActiveAgain();
    ASSERT_TRUE(gateSaw(*f.fake->gate, [](const FakeGate& g) { return g.started == 1; }));
    EXPECT_EQ(f.printer->GetPrinterNames().size(), 2) << "nothing changes before the answer";

    // release lets the worker answer; turnUntil then turns the event loop until the result has
    // been applied.
    f.fake->gate->release();
    ASSERT_TRUE(turnUntil([&] { return !f.printer->Looking(); }));
    EXPECT_EQ(f.fake->gate->started, 1) << "the second activation started no second look";
    EXPECT_EQ(f.printer->GetPrinterNames(),
              (QStringList{QStringLiteral("P0"), QStringLiteral("P1"), QStringLiteral("P2")}));
    EXPECT_EQ(f.printer->GetIndex(), 2) << "P2 stays current at its new position";
    EXPECT_EQ(fired, 1);
    // The observer hears once for the one look applied.
    EXPECT_EQ(observer.told, 1);

    // A server that cannot be asked: what was known stays, and the user is told.
    f.fake->serverDown = true;
    // This look fails on its worker; once it ends the three names stay, a problem is stored, and
    // the observer hears again.
    becomeActiveAgain();
    f.fake->serverDown = false;
    ASSERT_TRUE(turnUntil([&] { return !f.printer->Looking(); }));
    EXPECT_EQ(f.printer->GetPrinterNames().size(), 3);
    EXPECT_FALSE(f.printer->TakeSystemProblem().isEmpty());
    EXPECT_EQ(observer.told, 2);
}

TEST(MvPrinter, ALookOvertakenByAnotherIsDropped) {
    auto f = make(
        {FakePrinter::standard(QStringLiteral("P1")), FakePrinter::standard(QStringLiteral("P2"))});
    f.fake->gate = std::make_shared<FakeGate>();
    LookObserver observer;
    // OLD is what the worker look, held at the gate, will report.
    f.fake->list.push_back(FakePrinter::standard(QStringLiteral("OLD")));
    becomeActiveAgain();
    ASSERT_TRUE(gateSaw(*f.fake->gate, [](const FakeGate& g) { return g.started == 1; }));
    // Renamed after the worker started; the direct look sees NEW, and the worker's older OLD
    // answer must not replace it when it arrives.
    f.fake->list.back().name = QStringLiteral("NEW");
    f.printer->SystemSettingsChanged(); // looked at meanwhile, and waited for
    f.fake->gate->release();
    ASSERT_TRUE(turnUntil([&] { return !f.printer->Looking(); }));
    EXPECT_EQ(f.printer->GetPrinterNames().back(), QStringLiteral("NEW"));
    // The dropped worker answer notifies no one.
    EXPECT_EQ(observer.told, 1);
}

TEST(MvPrinter, TheProgramEndsWhileAWorkerWaits) {
    // Run once with a worker that gives up on cancel and once with one that waits until released.
    for (const bool heedsCancel : {true, false}) {
        SCOPED_TRACE(heedsCancel ? "the worker gives up" : "the worker cannot be stopped");
        auto f = make({FakePrinter::standard(QStringLiteral("P1"))});
        // The test holds the gate too, so it outlives the printer and the fake when printer is
        // reset.
        auto gate = std::make_shared<FakeGate>();
        gate->heedCancel = heedsCancel;
        f.fake->gate = gate;
        LookObserver observer;
        becomeActiveAgain();
        ASSERT_TRUE(gateSaw(*gate, [](const FakeGate& g) { return g.started == 1; }));
        // The printer goes while its worker still waits at the gate.
        f.printer.reset();
        gate->release(); // a worker left waiting ends now, touching nothing that went
        ASSERT_TRUE(gateSaw(*gate, [](const FakeGate& g) { return g.ended == 1; }));
        // Delivers anything the worker posted; the observer must still read 0.
        QCoreApplication::processEvents();
        EXPECT_EQ(observer.told, 0);
    }
}

TEST(MvPrinter, JobIsSubmittedOnlyByEndDoc) {
    auto f = make({FakePrinter::standard(QStringLiteral("P1"))});
    // There is no canvas before BeginDoc.
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);
    f.printer->BeginDoc(QStringLiteral("mivo_DUZIDOR  "));
    ASSERT_NE(f.printer->GetCanvas(), nullptr);
    f.printer->GetCanvas()->drawText(100, 100, QStringLiteral("abort me"));
    // AbortDoc discards the drawing: nothing is submitted and the canvas goes away.
    f.printer->AbortDoc();
    EXPECT_TRUE(f.fake->submitted.empty());
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);

    f.printer->BeginDoc(QStringLiteral("mivo_DUZIDOR  "));
    f.printer->GetCanvas()->drawText(100, 100, QStringLiteral("page"));
    f.printer->EndDoc();
    ASSERT_EQ(f.fake->submitted.size(), 1u);
    EXPECT_EQ(f.fake->submitted[0].title, QStringLiteral("mivo_DUZIDOR  "));
    // The submitted job carries the BeginDoc title and PDF bytes.
    EXPECT_TRUE(f.fake->submitted[0].pdf.startsWith("%PDF"));
    EXPECT_EQ(f.printer->GetCanvas(), nullptr);
}

TEST(MvPrinter, FailedDeliveryLeavesNoJobAndNoOpenDocument) {
    auto f = make(
        {FakePrinter::standard(QStringLiteral("P1")), FakePrinter::standard(QStringLiteral("P2"))});
    // Two ways delivery fails at EndDoc: the fake refusing jobs, and the selected P2 vanishing
    // after BeginDoc.
    const std::vector<std::function<void()>> faults = {
        [&] { f.fake->refuseJobs = true; },
        [&] { f.fake->list.pop_back(); }, // deleted between listing and printing
    };
    for (const auto& fault : faults) {
        f.printer->SetIndex(1);
        f.printer->BeginDoc(QStringLiteral("t"));
        fault();
        EXPECT_THROW(f.printer->EndDoc(), PrinterSystemError);
        EXPECT_TRUE(f.fake->submitted.empty());
        EXPECT_EQ(f.printer->GetCanvas(), nullptr);
        // The fake is restored for the next fault, and SetIndex(1) at the loop top selects P2
        // again.
        f.fake->refuseJobs = false;
        f.fake->list = {FakePrinter::standard(QStringLiteral("P1")),
                        FakePrinter::standard(QStringLiteral("P2"))};
    }
    // Each failed EndDoc also closed its document, so one more EndDoc has no open job to end.
    EXPECT_THROW(f.printer->EndDoc(), std::runtime_error) << "no job is open any more";
}
