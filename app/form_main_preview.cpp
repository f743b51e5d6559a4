// F9 "プレビュー" of the entry window: the page the next F11 prints, on the registered printer's
// page, following the offsets while they are adjusted.
#include "app/form_main.h"

#include "app/sjis_text.h"
#include "app/slip_preview.h"
#include "printer/form_slip97yprn.h"
#include "printer/mv_printers.h"
#include "slip/print_command.h"
#include "widgets/mv_num_edit.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace {

// The page F11's job is drawn on, through the same checks (a vanished printer fails alike).
mvprn::PageGeometry currentPageGeometry() {
    return SharedMvPrinter().GetPageGeometry();
}

} // namespace

slip::SlipEntry TForm_Main::nextPrintEntry() const {
    slip::SlipEntry e = slipEntry();
    // F11 measures the resolution just before it prints; so does the preview, into the copy.
    const slip::JobResolution dpi = slip::measureJobResolution(SharedMvPrinter());
    e.Label_dpix = mivo::toSjis(dpi.dpix);
    e.Label_dpiy = mivo::toSjis(dpi.dpiy);
    // While the adjustment dialog is open its boxes are the offsets about to be registered.
    if (Form_SLIP97YPrn && Form_SLIP97YPrn->isVisible()) {
        e.Label_Prn_Top = mivo::toSjis(Form_SLIP97YPrn->MvNumEdit_TOP->Text());
        e.Label_Prn_Left = mivo::toSjis(Form_SLIP97YPrn->MvNumEdit_LEFT->Text());
        e.Label_Prn_TopFrom.clear();
        e.Label_Prn_LeftFrom.clear();
    }
    return e;
}

void TForm_Main::wirePreview() {
    connect(SpeedButton_F9, &QPushButton::clicked, this,
            [this] { guard([&] { SpeedButton_F9Click(); }); });

    Form_Preview =
        new mivo::TForm_Preview({[this] { return nextPrintEntry(); }, currentPageGeometry,
                                 [this] { SpeedButton_F11Click(); }},
                                this);
    // Not while a failed change of slip type leaves the list on a type not in force: the page
    // would show that type's layout with the other's printer and offsets.
    const auto follow = [this] {
        if (Form_Preview->isVisible() && !slipTypeChangeFailed())
            guard([&] { Form_Preview->refresh(); });
    };
    connect(Form_Preview, &mivo::TForm_Preview::closed, this, [this] { endBesideGuidance(); });
    connect(Form_SLIP97YPrn, &TForm_SLIP97YPrn::offsetsEdited, this, follow);
    connect(Form_SLIP97YPrn, &QDialog::finished, this, follow);
}

void TForm_Main::SpeedButton_F9Click() {
    if (!slipTypeInForce())
        return;
    if (!Form_Preview->isVisible()) {
        // Beside this window, where it covers none of the fields it shows.
        Form_Preview->move(mivo::besideWindow(frameGeometry(), Form_Preview->frameGeometry().size(),
                                              screen() ? screen()->availableGeometry() : QRect()));
        showBesideGuidance(
            QStringLiteral("プレビュー: F11 を押した時に印刷される送り状です（Esc で閉じます）"));
    }
    // Shown first: the fit zoom measures the window's room.
    Form_Preview->show();
    Form_Preview->refresh();
    Form_Preview->raise();
    Form_Preview->activateWindow();
}
