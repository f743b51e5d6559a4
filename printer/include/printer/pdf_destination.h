#pragma once
// The destination "PDFファイルに保存", listed after the system's printers so that the program
// prints on a machine without any printer: the page is saved as a PDF file the user names.
#include "printer/printer_platform.h"

#include <functional>

namespace mvprn {

class PdfDestinationPlatform : public PrinterPlatform {
public:
    static QString destinationName(); // "PDFファイルに保存"
    static constexpr int kDpi = 600;

    // system may be null: then the PDF destination is the only printer.
    explicit PdfDestinationPlatform(std::unique_ptr<PrinterPlatform> system);

    // Asks where to save; an empty answer means the user cancelled. Tests replace the save
    // dialog with this hook (nullptr restores the dialog).
    using FileChooser = std::function<QString(const QString& suggestedPath)>;
    static void setFileChooser(FileChooser chooser);
    // Where the save dialog opens and what it is told of the folder chosen; without it the
    // dialog opens in the working folder.
    struct FolderMemory {
        std::function<QString()> startFolder;
        std::function<void(const QString& savedFile)> remember;
    };
    static void setFolderMemory(FolderMemory memory);
    // The start folder and a name with the date and time.
    static QString suggestedPath();

    std::vector<PrinterEntry> printers() override;
    std::vector<PrinterEntry> relistPrinters() override;
    ListingFetcher relistFetcher() override;
    std::vector<PrinterEntry> adoptListing(std::unique_ptr<PrinterListing> listing) override;
    std::vector<PrinterEntry> builtInPrinters() override;
    std::map<int, JobState> jobStates() override;
    QString defaultPrinter() override;
    QStringList ports() override;
    DeviceMode defaultDeviceMode(const QString& printer) override;
    std::vector<Capability> papers(const QString& printer) override;
    std::vector<Capability> bins(const QString& printer) override;
    Resolution resolution(const QString& printer, const DeviceMode& mode) override;
    PageGeometry pageGeometry(const QString& printer, const DeviceMode& mode) override;
    void submitPdf(const QString& printer, const DeviceMode& mode, const QString& title,
                   const QByteArray& pdf) override;

private:
    static bool isOurs(const QString& printer) { return printer == destinationName(); }
    std::unique_ptr<PrinterPlatform> m_system;
};

} // namespace mvprn
