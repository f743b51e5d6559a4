#pragma once
// The one printer object of the program: printers are listed, selected by their visible index,
// measured and driven through it. It keeps the state a desktop print subsystem would keep (the
// current printer and its document settings) over a PrinterPlatform.
#include "printer/printer_platform.h"

#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

class QObject;
class QPainter;

// The printer exceptions: one family with fixed messages, which callers catch to fall back.
class EMvPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EMvPrinterNoPrinter : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};
class EMvPrinterIllegalIndex : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};
class EMVPrinterRangeError : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};
class EMvPrinterNotSupported : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};
class EMvPrinterNoInfo : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};
class EMVPrinterPaperSizeError : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};
class EMvPrinterBinError : public EMvPrinter {
public:
    using EMvPrinter::EMvPrinter;
};

// The printers as enumerated once.
class TMvAllPrintersInfo {
public:
    TMvAllPrintersInfo() = default;
    explicit TMvAllPrintersInfo(std::vector<mvprn::PrinterEntry> entries)
        : m_entries(std::move(entries)) {}

    int Count() const { return static_cast<int>(m_entries.size()); }
    const QString& Name(int i) const { return m_entries.at(static_cast<std::size_t>(i)).name; }
    std::uint32_t Attributes(int i) const {
        return m_entries.at(static_cast<std::size_t>(i)).attributes;
    }
    bool Visible(int i) const { return (Attributes(i) & mvprn::kAttributeHidden) == 0; }
    bool SameAs(const TMvAllPrintersInfo& other) const { return m_entries == other.m_entries; }

private:
    std::vector<mvprn::PrinterEntry> m_entries;
};

class TMvPrinter {
public:
    explicit TMvPrinter(std::unique_ptr<mvprn::PrinterPlatform> platform);
    ~TMvPrinter();
    TMvPrinter(const TMvPrinter&) = delete;
    TMvPrinter& operator=(const TMvPrinter&) = delete;

    // Visible index of the current printer.
    int GetIndex();
    // Selects a visible printer (-1 = the system default) with its default document settings;
    // the index already current changes nothing.
    void SetIndex(int index);
    const QStringList& GetPrinterNames();
    const QStringList& GetPaperSizeNames();
    int GetPaperSizeIndex();
    const QStringList& GetBinNames();
    int GetBinIndex();
    void GetResolution(int& x, int& y);
    // The paper, printable area and resolution the next BeginDoc's page is drawn at, with the
    // same checks: what a preview of that page must use.
    mvprn::PageGeometry GetPageGeometry();
    std::int16_t GetScale();

    void BeginDoc(const QString& title);
    void AbortDoc();
    void EndDoc();
    // Where the job that the last EndDoc finished went; empty when it went nowhere (a save
    // the user cancelled) or failed.
    std::optional<mvprn::Delivery> LastDelivery() const { return m_platform->lastDelivery; }
    // The jobs the print server still keeps, by id (throws mvprn::PrinterSystemError).
    std::map<int, mvprn::JobState> JobStates() { return m_platform->jobStates(); }
    // Ends the page of the running job and starts its next one.
    void NewPage();
    // What the page is drawn on; only while a job runs (nullptr otherwise).
    QPainter* GetCanvas();

    void CheckNoPrinter();
    std::uint32_t GetSupportedFields();
    std::int16_t GetPaperSizeNumber();
    std::int16_t GetBinNumber();
    const QStringList& GetPorts();
    // Forgets the document-settings copy and the capability lists.
    void Refresh();

    // Fired when the printers or their ports changed; nothing in the program sets it.
    std::function<void(TMvPrinter& sender)> OnPrintersChange;

    // The system settings may have changed: looks at the printers and ports anew and waits
    // for the answer.
    void SystemSettingsChanged();
    // The same look without waiting (the application became active again): taken on a worker
    // thread where the platform can, and applied on this thread when it comes, unless the
    // printers were looked at meanwhile. A look under way is not doubled.
    void LookAgainLater();
    // A look that LookAgainLater started is under way.
    bool Looking() const { return m_look != nullptr; }

    // For the setup dialog: the platform, the current printer's platform position and
    // document settings, and making a choice current.
    mvprn::PrinterPlatform& Platform() { return *m_platform; }
    const TMvAllPrintersInfo& Snapshot() const { return m_snapshot; }
    int PlatformIndex();
    mvprn::DeviceMode CurrentDeviceMode();
    void SetDevice(int platformIndex, const mvprn::DeviceMode& mode);

    // The current printer vanished from the system's printers: measuring and printing fail
    // naming it until a printer is selected again (SetIndex, SetDevice).
    void CheckVanished() const;

    // Why the print system could not be asked at the last look, once; empty when it could.
    QString TakeSystemProblem();
    // The same, as long as it lasts.
    const QString& SystemProblem() const { return m_systemProblem; }

private:
    static constexpr std::uint8_t kPaperFlag = 1;
    static constexpr std::uint8_t kBinFlag = 2;

    struct BackgroundLook;

    std::optional<TMvAllPrintersInfo>
    TakeSnapshot(const std::function<std::vector<mvprn::PrinterEntry>()>& list);
    void ApplySnapshot(TMvAllPrintersInfo fresh);
    void FinishLook();
    void StopLook();
    int DefaultPlatformIndex();
    const mvprn::DeviceMode& DeviceModeCopy();
    const mvprn::DeviceMode& LiveDeviceMode();
    void LoadDeviceMode();
    void DiscardDeviceMode();
    void UpdateCapabilities();
    void RememberPorts();
    void CheckSupported(int bit, const char* message);
    const QString& CurrentName();

    std::unique_ptr<mvprn::PrinterPlatform> m_platform;
    TMvAllPrintersInfo m_snapshot;
    std::vector<std::uint16_t> m_paperCodes;
    QStringList m_paperNames;
    std::vector<std::uint16_t> m_binCodes;
    QStringList m_binNames;
    QStringList m_printerNames;
    QStringList m_ports;
    int m_cachedIndex = -1;
    std::uint8_t m_capabilities = 0;
    std::optional<mvprn::DeviceMode> m_deviceModeCopy;

    // What the platform printer object holds: the current printer (-1 until resolved to the
    // system default) and its live document settings (absent until first read).
    int m_platformIndex = -1;
    std::optional<mvprn::DeviceMode> m_liveMode;

    std::unique_ptr<mvprn::PageJob> m_job;
    QString m_systemProblem;
    QString m_vanished;
    bool m_problemReported = false;
    std::unique_ptr<QObject> m_hook;
    // The look on a worker thread, and how many looks were taken: one that started before
    // another was applied is stale.
    std::shared_ptr<BackgroundLook> m_look;
    std::thread m_lookThread;
    std::uint64_t m_looks = 0;
};

// Told on the UI thread after each look at the printers that the program's becoming active
// again started, whether it changed anything or not (the window's print server notice follows
// it). One observer; an empty function removes it.
void SetPrinterLookObserver(std::function<void()> observer);

// The program's printer object, created on first use over the platform set last (CUPS with
// the built-in PDF destination unless a test installed another).
TMvPrinter& SharedMvPrinter();
// Replaces the printer object by a fresh one over this platform (tests install the fake).
void SetSharedMvPrinterPlatform(std::unique_ptr<mvprn::PrinterPlatform> platform);
// Ends the printer object before the application object goes.
void ReleaseSharedMvPrinter();
