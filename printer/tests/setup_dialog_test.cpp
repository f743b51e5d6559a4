/*
 * Tests the printer setup dialog against a fake printer platform, run in scripted mode. In this
 * mode each queued answer is a function that receives the open dialog, works its combo boxes as a
 * user would, and returns true for OK or false for Cancel. ScriptedDialog installs three fake
 * printers, one of them hidden, and turns scripting on for one test; its destructor undoes both.
 * Each test checks what Execute returns and what the dialog listed. It also checks which printer,
 * paper and bin the shared printer holds afterwards, including when the printer list changes while
 * the dialog is open.
 */
#include "event_loop.h"
#include "printer/fake_platform.h"
#include "printer/mv_printers.h"
#include "printer/setup_dialog.h"

#include <QComboBox>
#include <QDialog>

#include <gtest/gtest.h>

using namespace mvprn;

namespace {

// Each test creates this before calling SharedMvPrinter(), so the printer it takes runs on these
// fakes.
struct ScriptedDialog {
    ScriptedDialog() {
        auto fake = std::make_unique<FakePrinterPlatform>();
        fake->list = {FakePrinter::standard(QStringLiteral("P1")),
                      FakePrinter::standard(QStringLiteral("P2"), kAttributeHidden),
                      FakePrinter::standard(QStringLiteral("P3"))};
        // P3 gets one extra paper, so its paper list differs from the others and the paper combo
        // can be seen following the chosen printer.
        fake->list[2].papers.push_back({11, QStringLiteral("A5")});
        SetSharedMvPrinterPlatform(std::move(fake));
        TMvPrinterSetupDialog::setScripted(true);
    }
    // Scripting goes off first, then the shared printer is released, so the next test installs its
    // own platform on a clean slate.
    ~ScriptedDialog() {
        TMvPrinterSetupDialog::setScripted(false);
        ReleaseSharedMvPrinter();
    }
};

// Finds a combo box of the open dialog by its object name.
QComboBox* combo(QDialog& d, const char* name) {
    return d.findChild<QComboBox*>(QString::fromLatin1(name));
}

// The texts of all entries, in list order.
QStringList items(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

} // namespace

TEST(SetupDialog, OkMakesTheChoiceCurrent) {
    ScriptedDialog scripted;
    TMvPrinter& p = SharedMvPrinter();
    // Starting on P1 means that choosing index 1 in the dialog is a real change.
    p.SetIndex(0);
    QStringList shownPrinters, shownPapers;
    TMvPrinterSetupDialog::queueAnswer([&](QDialog& d) {
        for (int i = 0; i < combo(d, "ComboBox_Printer")->count(); ++i)
            shownPrinters << combo(d, "ComboBox_Printer")->itemText(i);
        // The hidden P2 is not listed, so index 1 is P3. The paper combo is read only after this,
        // so it holds P3's papers.
        combo(d, "ComboBox_Printer")->setCurrentIndex(1);
        for (int i = 0; i < combo(d, "ComboBox_Paper")->count(); ++i)
            shownPapers << combo(d, "ComboBox_Paper")->itemText(i);
        combo(d, "ComboBox_Paper")->setCurrentIndex(2);
        combo(d, "ComboBox_Source")->setCurrentIndex(1);
        return true;
    });
    EXPECT_TRUE(TMvPrinterSetupDialog(nullptr).Execute());
    EXPECT_EQ(shownPrinters, (QStringList{QStringLiteral("P1"), QStringLiteral("P3")}));
    EXPECT_EQ(shownPapers.size(), 3) << "the papers of the printer chosen in the dialog";
    // The index counts in the list without the hidden printer, the same list the dialog showed: 1
    // is P3.
    EXPECT_EQ(p.GetIndex(), 1);
    EXPECT_EQ(p.GetPaperSizeIndex(), 2);
    EXPECT_EQ(p.GetBinIndex(), 1);
    // The choice lasts while the same printer is selected again.
    p.SetIndex(1);
    EXPECT_EQ(p.GetPaperSizeIndex(), 2);
}

TEST(SetupDialog, CancelChangesNothing) {
    ScriptedDialog scripted;
    TMvPrinter& p = SharedMvPrinter();
    // Index 1 is P3, which the dialog must show preselected.
    p.SetIndex(1);
    TMvPrinterSetupDialog::queueAnswer([&](QDialog& d) {
        EXPECT_EQ(combo(d, "ComboBox_Printer")->currentText(), QStringLiteral("P3"));
        combo(d, "ComboBox_Printer")->setCurrentIndex(0);
        combo(d, "ComboBox_Paper")->setCurrentIndex(1);
        return false;
    });
    EXPECT_FALSE(TMvPrinterSetupDialog(nullptr).Execute());
    EXPECT_FALSE(TMvPrinterSetupDialog(nullptr).Execute()) << "no answer queued = Cancel";
    // Both calls count, including the one that had no answer queued.
    EXPECT_EQ(TMvPrinterSetupDialog::shownCount(), 2);
    EXPECT_EQ(p.GetIndex(), 1);
    // The paper chosen at the Cancel is dropped; the printer keeps paper 0.
    EXPECT_EQ(p.GetPaperSizeIndex(), 0);
}

// The printers change while the dialog is open (the program became active again): OK applies
// the printer chosen by its name, never whatever took its place in the list.
TEST(SetupDialog, OkAfterTheListChangedMeansThePrinterChosen) {
    ScriptedDialog scripted;
    TMvPrinter& p = SharedMvPrinter();
    // The shared printer's platform is the fake installed by ScriptedDialog, so the test can
    // change its list in place.
    auto& fake = static_cast<FakePrinterPlatform&>(p.Platform());
    p.SetIndex(0);
    TMvPrinterSetupDialog::queueAnswer([&](QDialog& d) {
        combo(d, "ComboBox_Printer")->setCurrentIndex(1); // P3
        // With NEW in front, index 1 of the refreshed list means P1. The check below therefore
        // proves that OK went by the name P3.
        fake.list.insert(fake.list.begin(), FakePrinter::standard(QStringLiteral("NEW")));
        p.SystemSettingsChanged();
        return true;
    });
    EXPECT_TRUE(TMvPrinterSetupDialog(nullptr).Execute());
    EXPECT_EQ(p.GetPrinterNames()[p.GetIndex()], QStringLiteral("P3"));

    TMvPrinterSetupDialog::queueAnswer([&](QDialog& d) {
        // The dialog now lists NEW, P1, P3, so index 1 is P1, which the next line removes.
        combo(d, "ComboBox_Printer")->setCurrentIndex(1); // P1, then removed
        fake.list.erase(fake.list.begin() + 1);
        p.SystemSettingsChanged();
        return true;
    });
    // The chosen printer no longer exists: Execute throws and the earlier choice is kept.
    EXPECT_THROW(TMvPrinterSetupDialog(nullptr).Execute(), PrinterSystemError);
    EXPECT_EQ(p.GetPrinterNames()[p.GetIndex()], QStringLiteral("P3")) << "unchanged";
}

// The same with the look taken on a worker and applied while the dialog is open: the printer
// list follows, and a chosen printer that has gone stays chosen, so that OK names it.
TEST(SetupDialog, ThePrinterListFollowsALookThatEndsWhileItIsOpen) {
    ScriptedDialog scripted;
    TMvPrinter& p = SharedMvPrinter();
    auto& fake = static_cast<FakePrinterPlatform&>(p.Platform());
    // A released gate lets the look taken on the worker finish without waiting.
    fake.gate = std::make_shared<FakeGate>();
    fake.gate->release(); // answers at once, on the worker
    p.SetIndex(0);
    struct Case {
        int choose;             // in the dialog's list as it opens: P1, P3
        QStringList shownAfter; // after P1 went and NEW came
        bool applies;
    };
    // Choosing P3, which survives the look, applies it. Choosing P1, which is gone, keeps P1 at
    // the end of the list as the choice, and OK then throws.
    for (const Case& c :
         {Case{1, {QStringLiteral("NEW"), QStringLiteral("P3")}, true},
          Case{0, {QStringLiteral("NEW"), QStringLiteral("P3"), QStringLiteral("P1")}, false}}) {
        // Each round restarts from P1, P3 with P1 selected.
        fake.list = {FakePrinter::standard(QStringLiteral("P1")),
                     FakePrinter::standard(QStringLiteral("P3"))};
        p.SystemSettingsChanged();
        p.SetIndex(0);
        QStringList shown;
        QString chosen;
        TMvPrinterSetupDialog::queueAnswer([&](QDialog& d) {
            combo(d, "ComboBox_Printer")->setCurrentIndex(c.choose);
            fake.list = {FakePrinter::standard(QStringLiteral("NEW")),
                         FakePrinter::standard(QStringLiteral("P3"))};
            // Starts a look on the worker. turnUntil then turns the event loop until the look's
            // result has reached the open dialog.
            mivo::test::becomeActiveAgain();
            EXPECT_TRUE(mivo::test::turnUntil([&] { return !p.Looking(); }));
            shown = items(combo(d, "ComboBox_Printer"));
            chosen = combo(d, "ComboBox_Printer")->currentText();
            return true;
        });
        if (c.applies) {
            EXPECT_TRUE(TMvPrinterSetupDialog(nullptr).Execute());
            EXPECT_EQ(p.GetPrinterNames()[p.GetIndex()], QStringLiteral("P3"));
        } else {
            EXPECT_THROW(TMvPrinterSetupDialog(nullptr).Execute(), PrinterSystemError);
        }
        EXPECT_EQ(shown, c.shownAfter);
        EXPECT_EQ(chosen, c.choose == 1 ? QStringLiteral("P3") : QStringLiteral("P1"));
        // Checked after both the OK and the throw.
        EXPECT_FALSE(p.OnPrintersChange) << "the dialog stops following when it closes";
    }
}
