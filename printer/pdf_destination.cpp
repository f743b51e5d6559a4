/*
 * Wraps a system printer platform and adds one extra printer, a destination that saves each job's
 * PDF to a file the user picks. Each query names a printer. Queries for printers that isOurs
 * rejects go to the wrapped platform. For the destination, fixed paper, bin and resolution answers
 * come from the tables here. Listings put the destination after the system's printers. On submit,
 * a path is taken from a replaceable chooser or a save dialog, the bytes are written atomically,
 * the path is passed to a replaceable memory hook, and lastDelivery records where the job went.
 */
#include "printer/pdf_destination.h"

#include "platform/atomic_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPageSize>

namespace mvprn {
namespace {

// One size this destination offers: the code a device mode stores as its paper size, the name
// shown in lists, and the page size that pageGeometry turns into millimetres.
struct Paper {
    std::uint16_t code;
    const char* name;
    QPageSize::PageSizeId size;
};

// Codes as desktop printer drivers number these sizes.
constexpr Paper kPapers[] = {
    {9, "A4", QPageSize::A4},
    {11, "A5", QPageSize::A5},
    {13, "B5 (JIS)", QPageSize::JisB5},
    {1, "レター", QPageSize::Letter},
    {43, "はがき", QPageSize::Postcard},
};
// The only paper source the destination lists, and the one its default device mode selects.
constexpr std::uint16_t kAutoBin = 7;

// Shared by every instance and built on first use, so it can be set before any instance exists;
// while it is empty, submitPdf opens the standard save dialog instead.
PdfDestinationPlatform::FileChooser& chooser() {
    static PdfDestinationPlatform::FileChooser c;
    return c;
}

// Shared by every instance; either hook may be empty, and then suggestedPath uses the current
// directory and nothing is remembered after a save.
PdfDestinationPlatform::FolderMemory& folderMemory() {
    static PdfDestinationPlatform::FolderMemory m;
    return m;
}

} // namespace

QString PdfDestinationPlatform::destinationName() {
    return QStringLiteral("PDFファイルに保存");
}

PdfDestinationPlatform::PdfDestinationPlatform(std::unique_ptr<PrinterPlatform> system)
    : m_system(std::move(system)) {}

void PdfDestinationPlatform::setFileChooser(FileChooser c) {
    chooser() = std::move(c);
}

void PdfDestinationPlatform::setFolderMemory(FolderMemory memory) {
    folderMemory() = std::move(memory);
}

// The name is stamped to the second, so two saves within the same second suggest the same file.
QString PdfDestinationPlatform::suggestedPath() {
    const QDir folder(folderMemory().startFolder ? folderMemory().startFolder()
                                                 : QDir::currentPath());
    return folder.filePath(
        QStringLiteral("mivo_DUZIDOR_%1.pdf")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"))));
}

std::vector<PrinterEntry> PdfDestinationPlatform::builtInPrinters() {
    return {PrinterEntry{destinationName(), 0}};
}

// The system's printers, then this destination.
static std::vector<PrinterEntry> withDestination(std::vector<PrinterEntry> system) {
    // Appended last, so the indexes of the system's own printers are the same as in the system's
    // list.
    system.push_back(PrinterEntry{PdfDestinationPlatform::destinationName(), 0});
    return system;
}

std::vector<PrinterEntry> PdfDestinationPlatform::printers() {
    // Without a wrapped platform, the list holds only the destination.
    return withDestination(m_system ? m_system->printers() : std::vector<PrinterEntry>{});
}

std::vector<PrinterEntry> PdfDestinationPlatform::relistPrinters() {
    return withDestination(m_system ? m_system->relistPrinters() : std::vector<PrinterEntry>{});
}

ListingFetcher PdfDestinationPlatform::relistFetcher() {
    return m_system ? m_system->relistFetcher() : ListingFetcher();
}

std::vector<PrinterEntry>
PdfDestinationPlatform::adoptListing(std::unique_ptr<PrinterListing> listing) {
    return withDestination(m_system->adoptListing(std::move(listing)));
}

QString PdfDestinationPlatform::defaultPrinter() {
    return m_system ? m_system->defaultPrinter() : QString();
}

QStringList PdfDestinationPlatform::ports() {
    QStringList all = m_system ? m_system->ports() : QStringList{};
    all.append(QStringLiteral("PDF:"));
    return all;
}

// For the destination: A4 (the first table entry) from the automatic bin; the flagged orientation,
// quality and resolution members keep whatever a default-constructed DeviceMode holds.
DeviceMode PdfDestinationPlatform::defaultDeviceMode(const QString& printer) {
    if (!isOurs(printer))
        return m_system->defaultDeviceMode(printer);
    DeviceMode mode;
    mode.fields =
        DM_ORIENTATION | DM_PAPERSIZE | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_YRESOLUTION;
    mode.paperSize = kPapers[0].code;
    mode.defaultSource = kAutoBin;
    return mode;
}

std::vector<Capability> PdfDestinationPlatform::papers(const QString& printer) {
    if (!isOurs(printer))
        return m_system->papers(printer);
    std::vector<Capability> list;
    for (const Paper& p : kPapers)
        list.push_back({p.code, QString::fromUtf8(p.name)});
    return list;
}

std::vector<Capability> PdfDestinationPlatform::bins(const QString& printer) {
    if (!isOurs(printer))
        return m_system->bins(printer);
    return {{kAutoBin, QStringLiteral("自動選択")}};
}

Resolution PdfDestinationPlatform::resolution(const QString& printer, const DeviceMode& mode) {
    if (!isOurs(printer))
        return m_system->resolution(printer, mode);
    return {kDpi, kDpi};
}

PageGeometry PdfDestinationPlatform::pageGeometry(const QString& printer, const DeviceMode& mode) {
    if (!isOurs(printer))
        return m_system->pageGeometry(printer, mode);
    // A code that is not in the table falls back to A4; e.g. code 43 gives Postcard, while code 5
    // stays A4. Margins are zero because the whole sheet counts as printable.
    QPageSize::PageSizeId size = QPageSize::A4;
    for (const Paper& p : kPapers)
        if (p.code == static_cast<std::uint16_t>(mode.paperSize))
            size = p.size;
    return {
        QPageSize(size).size(QPageSize::Millimeter), QMarginsF(), {kDpi, kDpi}, mode.orientation};
}

std::map<int, JobState> PdfDestinationPlatform::jobStates() {
    return m_system ? m_system->jobStates() : std::map<int, JobState>{};
}

void PdfDestinationPlatform::submitPdf(const QString& printer, const DeviceMode& mode,
                                       const QString& title, const QByteArray& pdf) {
    // Cleared first, so a cancelled save or a thrown error leaves no delivery from an earlier job.
    lastDelivery.reset();
    if (!isOurs(printer)) {
        m_system->submitPdf(printer, mode, title, pdf);
        // Copied so callers read the result of either path from this object alone.
        lastDelivery = m_system->lastDelivery;
        return;
    }
    const QString suggested = suggestedPath();
    const QString path =
        chooser() ? chooser()(suggested)
                  : QFileDialog::getSaveFileName(nullptr, QStringLiteral("PDFファイルに保存"),
                                                 suggested, QStringLiteral("PDF (*.pdf)"));
    if (path.isEmpty())
        return; // the user chose not to save: nothing is written
    try {
        // The path is encoded for the local file system; a FileError is rethrown as a
        // PrinterSystemError that names the path and the reason.
        mivo::writeFileAtomically(QFile::encodeName(path).toStdString(),
                                  std::string_view(pdf.constData(), pdf.size()));
    } catch (const mivo::FileError& e) {
        throw PrinterSystemError(QStringLiteral("PDFファイル %1 に書き込めません (%2)")
                                     .arg(path, QString::fromUtf8(e.what()))
                                     .toStdString());
    }
    // Runs only after the write succeeded, so a failed save is never remembered.
    if (folderMemory().remember)
        folderMemory().remember(path);
    lastDelivery = Delivery{printer, 0, path};
}

} // namespace mvprn
