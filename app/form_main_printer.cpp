// Printer registration and selection of the entry window: which printer and offsets each slip
// type prints with, kept in "mivo_a500.ini".
#include "app/form_main.h"

#include "app/sjis_text.h"
#include "platform/codepage.h"
#include "platform/convert_error.h"
#include "platform/intparse.h"
#include "printer/form_slip97yprn.h"
#include "printer/mv_printers.h"
#include "printer/pdf_destination.h"
#include "printer/pdf_page.h"
#include "printer/registration.h"
#include "printer/setup_dialog.h"
#include "slip/calibration_sheet.h"
#include "slip/print_command.h"
#include "slip/renderer.h"
#include "slip/slip_types.h"
#include "text/text_ops.h"
#include "widgets/message_box.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTimer>

#include <optional>

namespace {

std::optional<int> toInteger(const QString& text) {
    return mivo::parseInt32(text.toStdString());
}

int toIntegerOrThrow(const QString& text) {
    if (const auto n = toInteger(text))
        return *n;
    throw mivo::ConvertError::fromUtf8(text.toStdString());
}

std::filesystem::path folderOf(const QString& dir) {
    return std::filesystem::path(QFile::encodeName(dir).toStdString());
}

void fill(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
}

// A printer's name as the registration keeps it: a character CP932 cannot hold is left out.
std::string registrationName(const QString& name) {
    return text::Trim(cp932::fromUtf8Lossy(name.toStdString(), nullptr));
}

// The visible printers by those names; none when there are none.
std::vector<std::string> registrationNames() {
    std::vector<std::string> names;
    try {
        for (const QString& name : SharedMvPrinter().GetPrinterNames())
            names.push_back(registrationName(name));
    } catch (const EMvPrinter&) {
    }
    return names;
}

} // namespace

void TForm_Main::setPrinterSetupAfterShow(std::function<void()> start,
                                          std::function<bool()> ready) {
    m_printerSetupAfterShow = true;
    m_printerLookStart = std::move(start);
    m_printerLookReady = std::move(ready);
}

// Once the window has been painted: the print system is asked on a worker, and its answer
// fills the printer group when it comes, the window staying usable meanwhile.
void TForm_Main::beginPrinterSetup() {
    if (!m_printerSetupPending)
        return;
    if (const std::function<void()> start = std::exchange(m_printerLookStart, {}))
        start();
    auto* poll = new QTimer(this);
    poll->setInterval(10);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        if (m_printerSetupPending && m_printerLookReady && !m_printerLookReady())
            return;
        poll->deleteLater();
        finishPrinterSetup();
        QTimer::singleShot(0, this, [this] { warmFirstPrint(); });
    });
    poll->start();
}

void TForm_Main::finishPrinterSetup() {
    if (!m_printerSetupPending)
        return;
    m_printerSetupPending = false;
    if (const std::function<void()> start = std::exchange(m_printerLookStart, {}))
        start();
    // What the start-up would have done while showing the window: the printer of the settings
    // file, then the registration of the slip type shown.
    guard([&] {
        SpeedButton_PRNSETClick();
        loadSlipTypeRegistration();
    });
}

void TForm_Main::warmFirstPrint() {
    if (std::exchange(m_firstPrintWarmed, true))
        return;
    try {
        TMvPrinter& printer = SharedMvPrinter();
        const slip::SlipEntry entry = nextPrintEntry();
        mvprn::Resolution dpi;
        printer.GetResolution(dpi.x, dpi.y);
        mvprn::PdfPage page(printer.GetPageGeometry(), slip::jobTitle());
        slip::renderSlipPage(slip::Mv_d97_Dot(), entry, *page.painter(), dpi);
        page.finish();
    } catch (const std::exception&) {
        // Only a head start: the print itself says what fails.
    }
}

// Apply selection: bring the printer numbered Label_PrinterIndex into force and show it.
void TForm_Main::SpeedButton_PRNSETClick() {
    // Whatever brings a printer into force first makes the waiting start-up step needless.
    m_printerSetupPending = false;
    TMvPrinter& printer = SharedMvPrinter();
    showPrintServerNotice();

    const int n = toIntegerOrThrow(Label_PrinterIndex);
    // A printer whose details the print server cannot give is said once; the boxes show what
    // is known and the caller (start-up among them) goes on.
    QString unreadable;
    try {
        try {
            printer.SetIndex(n);
        } catch (const EMVPrinterRangeError&) {
            // The boxes then show the first printer, the one really in force.
            printer.SetIndex(0);
        }
    } catch (const mvprn::PrinterSystemError& e) {
        unreadable = QString::fromUtf8(e.what());
    }
    try {
        fill(ComboBox1, printer.GetPrinterNames());
        ComboBox1->setCurrentIndex(printer.GetIndex());
    } catch (const EMvPrinter&) {
        ComboBox1->setEnabled(false);
        return;
    }
    try {
        fill(ComboBox2, printer.GetPaperSizeNames());
        ComboBox2->setCurrentIndex(printer.GetPaperSizeIndex());
    } catch (const EMvPrinter&) {
        ComboBox2->clear(); // never the papers of the printer shown before
    } catch (const mvprn::PrinterSystemError& e) {
        ComboBox2->clear();
        if (unreadable.isEmpty())
            unreadable = QString::fromUtf8(e.what());
    }
    try {
        fill(ComboBox3, printer.GetBinNames());
        ComboBox3->setCurrentIndex(printer.GetBinIndex());
    } catch (const EMvPrinter&) {
        ComboBox3->clear();
    } catch (const mvprn::PrinterSystemError&) {
        ComboBox3->clear();
    }
    if (!unreadable.isEmpty())
        mivo::MessageBox::error(this, unreadable);
}

// A print server that is not running is common on a fresh desktop and no fault of the user's:
// it is told in the status bar instead of a box to click away, while the PDF destination,
// which is always listed, keeps printing. The reason is in the notice's tooltip.
void TForm_Main::showPrintServerNotice() {
    const QString problem = SharedMvPrinter().SystemProblem();
    Label_PrintServer->setText(
        problem.isEmpty() ? QString()
                          : QStringLiteral("印刷サーバーを使えません。「%1」で印刷できます")
                                .arg(mvprn::PdfDestinationPlatform::destinationName()));
    Label_PrintServer->setToolTip(problem);
    Label_PrintServer->setVisible(!problem.isEmpty());
}

// Load registration of the slip type shown, then apply it.
void TForm_Main::SpeedButton_PrnIdGetClick() {
    const std::filesystem::path folder = folderOf(Label_CurrentDir);
    const std::string section = mivo::toSjis(ComboBox_SEL->currentText());
    const mivo::PrinterRegistration r = mivo::loadRegistration(folder, section);
    Label_PrinterIndex = mivo::fromSjis(mivo::registeredIndex(r, registrationNames()));
    Label_Prn_Top->setText(mivo::fromSjis(r.top));
    Label_Prn_Left->setText(mivo::fromSjis(r.left));
    m_topFrom = mivo::registrationKeyName(folder, section, "mvPrn_Top");
    m_leftFrom = mivo::registrationKeyName(folder, section, "mvPrn_Left");
    try {
        SpeedButton_PRNSETClick();
    } catch (const mivo::ConvertError&) {
        // The index is the one number it converts; a listed PrnName would have replaced it.
        throw mivo::ConvertError::readFrom(mivo::registrationKeyName(folder, section, "PrnNoIndex"),
                                           r.prnNoIndex);
    }
}

// Register printer: the setup dialog's printer becomes the slip type's, offsets unchanged.
void TForm_Main::BitBtn_PrnSetClick() {
    finishPrinterSetup();
    TMvPrinter& printer = SharedMvPrinter();
    try {
        SpeedButton_PrnIdGetClick();
    } catch (const mivo::ConvertError&) {
        // A registered index that is no number counts as 0 here, so that registering again
        // repairs the section instead of failing on it for ever.
    }
    const int k = toInteger(Label_PrinterIndex).value_or(0);
    if (k == printer.GetIndex())
        printer.SetIndex(k);
    else
        printer.SetIndex(0);

    TMvPrinterSetupDialog(this).Execute();

    Label_PrinterIndex = QString::number(printer.GetIndex());
    const std::string section = mivo::toSjis(ComboBox_SEL->currentText());
    SpeedButton_PRNSETClick();

    const std::string name = registrationName(ComboBox1->currentText());
    mivo::PrinterRegistration r;
    r.prnNoIndex = mivo::toSjis(Label_PrinterIndex);
    r.top = mivo::toSjis(Label_Prn_Top->text());
    r.left = mivo::toSjis(Label_Prn_Left->text());
    mivo::saveRegistration(folderOf(Label_CurrentDir), section, name, r);
    // The registration of the type in the list is now in force: a change of type that failed
    // on it is complete.
    if (slipTypeChangeFailed())
        applySlipTypeTimeSet();
}

// Adjust offsets: the dialog registers them for the slip type and puts them in force.
void TForm_Main::BitBtn_PrnSet2Click() {
    finishPrinterSetup();
    Form_SLIP97YPrn->exec();
}

void TForm_Main::printCalibrationSheet() {
    const slip::SlipType* type = slip::findSlipType(mivo::toSjis(ComboBox_SEL->currentText()));
    if (!type || !slipTypeInForce())
        return;
    if (!mivo::MessageBox::ask(Form_SLIP97YPrn, QStringLiteral("位置合わせ用紙を印刷しますか?")))
        return;
    slip::printCalibrationSheet(SharedMvPrinter(),
                                static_cast<std::size_t>(type - slip::slipTypes().data()));
}
