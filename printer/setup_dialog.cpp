/*
 * Shows a printer setup dialog for the shared printer, with combos for the printer, paper, source
 * and orientation, and on OK applies the choice to that printer. The dialog is filled from the
 * printer's snapshot and current device mode. Picking another printer reloads that printer's
 * defaults. While the dialog is open, a hook on the printer's change callback keeps the list
 * current, and the previous hook is put back on leaving. A scripted mode replaces the modal run
 * with queued answer functions and counts each showing.
 */
#include "printer/setup_dialog.h"

#include "printer/mv_printers.h"
#include "widgets/message_box.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QQueue>
#include <QSignalBlocker>

using namespace mvprn;

namespace {

// Each showing uses the next queued answer. A showing with no answer left is still counted and is
// treated as cancel.
struct Script {
    bool on = false;
    QQueue<TMvPrinterSetupDialog::Answer> answers;
    int shown = 0;
};

Script& script() {
    static Script s;
    return s;
}

class SetupDialog : public QDialog {
public:
    SetupDialog(QWidget* parent, TMvPrinter& printer) : QDialog(parent), m_printer(printer) {
        setWindowTitle(QStringLiteral("プリンタの設定"));
        m_printers = addCombo(QStringLiteral("ComboBox_Printer"));
        m_papers = addCombo(QStringLiteral("ComboBox_Paper"));
        m_sources = addCombo(QStringLiteral("ComboBox_Source"));
        m_orientation = addCombo(QStringLiteral("ComboBox_Orientation"));
        m_orientation->addItems({QStringLiteral("縦"), QStringLiteral("横")});

        auto* form = new QFormLayout(this);
        form->addRow(QStringLiteral("プリンタ名(&N):"), m_printers);
        form->addRow(QStringLiteral("用紙サイズ(&Z):"), m_papers);
        form->addRow(QStringLiteral("給紙方法(&S):"), m_sources);
        form->addRow(QStringLiteral("印刷の向き(&O):"), m_orientation);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        form->addRow(buttons);

        const TMvAllPrintersInfo& snapshot = printer.Snapshot();
        const int current = printer.PlatformIndex();
        int selected = 0;
        for (int i = 0; i < snapshot.Count(); ++i) {
            if (!snapshot.Visible(i))
                continue;
            // Combo positions skip hidden printers, so the current printer's platform index is
            // mapped to its place among the visible ones.
            if (i == current)
                selected = m_printers->count();
            m_printers->addItem(snapshot.Name(i));
        }
        m_printers->setCurrentIndex(selected);
        // If the current printer is hidden, item 0 stays selected with a different name, so that
        // item's defaults are loaded instead of the current mode.
        if (m_printers->itemText(selected) == snapshot.Name(current))
            load(snapshot.Name(current), printer.CurrentDeviceMode());
        else
            loadDefaults();
        // Connected only after the first load, so setting the initial selection does not replace
        // the current mode with defaults.
        connect(m_printers, &QComboBox::currentIndexChanged, this,
                [this] { mivo::guarded(this, [this] { loadDefaults(); }); });
    }

    // The printers changed while the dialog is open: the list follows and the choice stays,
    // shown also when that printer has gone, so that OK names it instead of another.
    void followPrinters() {
        const QString chosen = m_printers->currentText();
        // Signals are blocked so that clearing and refilling does not reload defaults and discard
        // the paper and source choices.
        const QSignalBlocker quiet(m_printers);
        m_printers->clear();
        const TMvAllPrintersInfo& snapshot = m_printer.Snapshot();
        for (int i = 0; i < snapshot.Count(); ++i)
            if (snapshot.Visible(i))
                m_printers->addItem(snapshot.Name(i));
        // A printer that has vanished is added back at the end so it stays selected.
        if (m_printers->findText(chosen) < 0)
            m_printers->addItem(chosen);
        m_printers->setCurrentIndex(m_printers->findText(chosen));
    }

    // The chosen printer's position in the printers as they are now: the list may have changed
    // while the dialog was open, so the name decides.
    int platformIndex() const {
        const QString name = m_printers->currentText();
        const TMvAllPrintersInfo& snapshot = m_printer.Snapshot();
        for (int i = 0; i < snapshot.Count(); ++i)
            if (snapshot.Name(i) == name)
                return i;
        // This is reached only for a name kept by followPrinters after it left the snapshot.
        throw PrinterSystemError(
            QStringLiteral("プリンタ「%1」が見つかりません。削除された可能性があります")
                .arg(name)
                .toStdString());
    }
    // The choice as document settings of the chosen printer.
    DeviceMode mode() const {
        // Starts from the loaded mode, so fields the dialog does not show are kept.
        DeviceMode m = m_base;
        // An empty or unmatched combo (index -1) leaves the loaded code unchanged.
        if (m_papers->currentIndex() >= 0)
            m.paperSize = static_cast<std::int16_t>(m_papers->currentData().toInt());
        if (m_sources->currentIndex() >= 0)
            m.defaultSource = static_cast<std::int16_t>(m_sources->currentData().toInt());
        m.orientation =
            m_orientation->currentIndex() == 1 ? Orientation::Landscape : Orientation::Portrait;
        return m;
    }

private:
    QComboBox* addCombo(const QString& name) {
        auto* box = new QComboBox(this);
        box->setObjectName(name);
        box->setMinimumWidth(260);
        return box;
    }

    void loadDefaults() {
        const QString name = m_printers->currentText();
        m_papers->clear();
        m_sources->clear();
        load(name, m_printer.Platform().defaultDeviceMode(name));
    }

    static void fill(QComboBox* box, const std::vector<Capability>& list, std::int16_t code) {
        box->clear();
        int selected = -1;
        for (const Capability& c : list) {
            // Codes are compared as unsigned 16-bit values; the first match is selected. With no
            // match the index stays -1, so mode() keeps the base value.
            if (selected < 0 && c.code == static_cast<std::uint16_t>(code))
                selected = box->count();
            box->addItem(c.name, static_cast<int>(c.code));
        }
        box->setCurrentIndex(selected);
    }

    void load(const QString& name, const DeviceMode& mode) {
        // Replaced on each load, so mode() always builds on the printer that is shown.
        m_base = mode;
        fill(m_papers, m_printer.Platform().papers(name), mode.paperSize);
        fill(m_sources, m_printer.Platform().bins(name), mode.defaultSource);
        m_orientation->setCurrentIndex(mode.orientation == Orientation::Landscape ? 1 : 0);
    }

    TMvPrinter& m_printer;
    QComboBox* m_printers;
    QComboBox* m_papers;
    QComboBox* m_sources;
    QComboBox* m_orientation;
    DeviceMode m_base;
};

} // namespace

bool TMvPrinterSetupDialog::Execute() {
    TMvPrinter& printer = SharedMvPrinter();
    printer.CheckNoPrinter();
    SetupDialog dialog(m_parent, printer);
    // A look at the printers may end while the dialog is open (the program became active again).
    struct Follow {
        TMvPrinter& printer;
        std::function<void(TMvPrinter&)> before;
        // Runs on any exit, including exceptions from platformIndex or SetDevice.
        ~Follow() { printer.OnPrintersChange = std::move(before); }
    } follow{printer, printer.OnPrintersChange};
    // Updates the dialog first, then chains to whichever hook was there before.
    printer.OnPrintersChange = [&dialog, before = follow.before](TMvPrinter& sender) {
        dialog.followPrinters();
        if (before)
            before(sender);
    };
    bool ok = false;
    if (script().on) {
        ++script().shown;
        if (!script().answers.isEmpty())
            ok = script().answers.dequeue()(dialog);
    } else {
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (!ok)
        return false;
    // The index is looked up by name against the current snapshot after the dialog has closed.
    printer.SetDevice(dialog.platformIndex(), dialog.mode());
    printer.Refresh();
    return true;
}

void TMvPrinterSetupDialog::setScripted(bool on) {
    script().on = on;
    // Turning scripted mode off drops any leftover answers and resets the count.
    if (!on) {
        script().answers.clear();
        script().shown = 0;
    }
}

void TMvPrinterSetupDialog::queueAnswer(Answer answer) {
    script().answers.enqueue(std::move(answer));
}

int TMvPrinterSetupDialog::shownCount() {
    return script().shown;
}
