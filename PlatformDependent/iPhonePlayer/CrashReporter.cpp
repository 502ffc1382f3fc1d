/*
 * Appends the engine's own fields to the crash kit's live report when the process crashes, and at
 * the next start turns that report into saved files, an upload record or readable text. The two
 * halves share s_CrashTime: InstallCrashCallback and SetManagedException fill it beforehand, and
 * OnCrash only reads it. Start-up depends on its order: the callback and the live path first, then
 * the kit with that path, then SavePendingReport. Saved files are read through ReadFile and
 * ParseCrashKitReport, and from the parsed report FillRecordFromReport or GetReportText takes its
 * result.
 */
#include "PlatformDependent/iPhonePlayer/CrashReporter.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

#include "Modules/NuvroAnalytics/CrashReportRecord.h"
#include "Modules/NuvroAnalytics/CrashReportingState.h"
#include "Platform/CrashKit/CrashKitReport.h"
#include "Platform/CrashKit/CrashKitReporter.h"
#include "Platform/CrashKit/CrashWire.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "PlatformDependent/iPhonePlayer/BundleInformation.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The name is fixed, so a newer pending report replaces the older copy, while the reports named by
// their time stay beside it.
const char* const kPendingReportName = "crash-pending.tovrek";
// Reports larger than this are not crash reports the kit wrote.
constexpr size_t kMaximumReportBytes = 64u << 20;

// Crash-time state: written before a crash, only read by OnCrash.
struct CrashTimeState
{
    // Set as the last step of InstallCrashCallback; until then OnCrash returns without doing
    // anything.
    bool callbackRegistered = false;
    // Built when the callback is installed, because LiveReportPath makes strings and so allocates,
    // which OnCrash must not do.
    const char* liveReportPath = nullptr;
    // Set after the three texts are in place, so a crash in the middle of the first
    // SetManagedException leaves the exception out instead of reading pointers that are still
    // null.
    bool managedExceptionPresent = false;
    const char* exceptionType = nullptr;
    const char* exceptionMessage = nullptr;
    const char* exceptionStackTrace = nullptr;
};
CrashTimeState s_CrashTime;
// Texts the crash-time state no longer points at; kept, because a crash on another
// thread may still be reading one of them.
std::vector<const char*>& s_RetiredTexts = *new std::vector<const char*>();

// Returns a heap copy that does not depend on how long the caller's text lives. The copy it
// replaces moves to s_RetiredTexts and is not freed, so that list grows by one entry per
// replacement.
const char* KeepCopy(const char* text, const char* previous)
{
    if (previous != nullptr)
        s_RetiredTexts.push_back(previous);
    // Null turns into an empty string, so a missing text still reaches the report as a field of
    // length 0.
    return strdup(text != nullptr ? text : "");
}

void WriteConsoleAtCrash(const char* text)
{
    // write may be called from a signal handler, unlike printf and its relatives. Nothing useful
    // can follow a failed write at this point, so the result is dropped.
    const ssize_t ignored = write(STDERR_FILENO, text, strlen(text));
    (void)ignored;
}

// Adapts OnCrash to the kit's callback signature. The context pointer is ignored because
// everything the crash path needs is in static state.
void OnCrashCallback(void*)
{
    CrashReporter::OnCrash();
}

void WriteExceptionBody(CrashWireWriter& writer, const char* type, const char* message, const char* stackTrace)
{
    // A tag is the field number times eight plus the wire type: 0x0A is 8 + 2, field 1 with a
    // length, and 0x12 and 0x1A are fields 2 and 3 of the same kind.
    writer.StringField(0x0A, type);
    writer.StringField(0x12, message);
    writer.StringField(0x1A, stackTrace);
}

void WriteLogBody(CrashWireWriter& writer, const CrashLogEntry& entry)
{
    writer.StringField(0x0A, entry.message);
    writer.VarintField(0x10, entry.ts);
    writer.VarintField(0x18, entry.frame);
    // Widened with its sign first, then taken as unsigned: -2 becomes 0xFFFFFFFE and takes five
    // varint bytes. Going straight from 16 bits to unsigned 16 bits would give 0xFFFE, a different
    // number on the wire.
    writer.VarintField(0x20, static_cast<uint32_t>(static_cast<int32_t>(entry.type)));
}

void WriteLogField(CrashWireWriter& writer, const CrashLogEntry& entry)
{
    // The nested length stands before the nested fields, so the body is passed as a function for
    // the writer to run. It captures by reference and must not outlive this call.
    writer.MessageField(0x5A, [&](CrashWireWriter& body) { WriteLogBody(body, entry); });
}

void WriteMetadataBody(CrashWireWriter& writer, const char* key, const char* value)
{
    writer.StringField(0x0A, key);
    writer.StringField(0x12, value);
}

core::string FromStd(const std::string& text)
{
    // Built from pointer and size, so a zero byte inside a parsed text does not cut it short;
    // ToStd keeps the size in the same way.
    return core::string(core::string_ref(text.data(), text.size()), kMemString);
}

std::string ToStd(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

core::string JoinPath(const core::string& folder, const char* name)
{
    core::string path = folder;
    // Exactly one separator is put between the parts: "/a" and "/a/" both give "/a/x". An empty
    // name leaves the trailing slash, which the next JoinPath then reuses.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += name;
    return path;
}

bool ReadFile(const core::string& path, std::vector<uint8_t>& data, std::string& error)
{
    // Opened at the end, so that tellg gives the size before anything is read.
    std::ifstream file(path.c_str(), std::ios::binary | std::ios::ate);
    if (!file)
    {
        error = std::string("The file \"") + path.c_str() + "\" couldn't be opened because there is no such file.";
        return false;
    }
    const std::streamoff size = file.tellg();
    // The size is checked before the buffer is allocated, so an oversized file costs no memory. A
    // file of exactly 64 MiB still passes, and so does an empty one, which is left for the parser
    // to judge.
    if (size < 0 || uint64_t(size) > kMaximumReportBytes)
    {
        error = std::string("The file \"") + path.c_str() + "\" is too large to be a crash report.";
        return false;
    }
    data.resize(size_t(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(data.data()), size))
    {
        error = std::string("The file \"") + path.c_str() + "\" couldn't be read.";
        return false;
    }
    return true;
}

// True when the folder exists afterwards; something else of that name is no folder.
bool MakeFolder(const std::string& path)
{
    // Only the owner gets access to the folders made here.
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    if (errno != EEXIST)
        return false;
    struct stat info{};
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return true;
    // mkdir left EEXIST or stat its own error; callers print errno, and this value names the real
    // obstacle.
    errno = ENOTDIR;
    return false;
}

bool MakeFolders(const core::string& path)
{
    std::string text = ToStd(path);
    // Makes each parent before its child, since mkdir creates one level at a time: "/a/b" makes
    // "/a", then "/a/b". The search starts at 1 to skip the leading slash, which would otherwise
    // give an empty name.
    for (size_t slash = text.find('/', 1); slash != std::string::npos; slash = text.find('/', slash + 1))
        if (!MakeFolder(text.substr(0, slash)))
            return false;
    return MakeFolder(text);
}

// A temporary file renamed into place, so a crash meanwhile leaves no half report.
bool WriteReportFile(const core::string& path, const std::vector<uint8_t>& data)
{
    // The reason is logged here and goes no further; callers learn only that the write failed.
    std::string error;
    if (WriteFileAtomically(ToStd(path), data.data(), data.size(), error))
        return true;
    PrintConsole("CrashReporter: %s: %s\n", ToStd(path).c_str(), error.c_str());
    return false;
}

// The image that contains the address. On the device the instruction pointer carries
// authentication bits above the 36 address bits, so it is masked first; other code
// types hold plain addresses.
const CrashKitReport::Image* ImageForAddress(const CrashKitReport& report, uint64_t address, size_t& index)
{
    // For example 0xA000000000100020 becomes 0x100020, which can then be compared with the plain
    // image bases.
    const uint64_t masked = report.codeType == "ARM-64" ? (address & 0xFFFFFFFFFull) : address;
    for (size_t i = 0; i < report.images.size(); ++i)
    {
        const CrashKitReport::Image& image = report.images[i];
        // The first test keeps the subtraction from wrapping below zero, and subtracting avoids
        // base + size, which could overflow. With base 0x100000 and size 0x1000, 0x100FFF is
        // inside and 0x101000 is not.
        if (image.base <= masked && masked - image.base < image.size)
        {
            index = i;
            return &image;
        }
    }
    // The caller's index is left as it was when no image matches.
    return nullptr;
}

core::string CachesFolder()
{
    const char* caches = NuvroGetCachesPath();
    return core::string(caches != nullptr ? caches : "", kMemString);
}
}

namespace CrashReporter
{
core::string ReportsDirectory()
{
    return JoinPath(CachesFolder(), "CrashReports");
}

core::string LiveReportPath()
{
    // An identifier may not add folder levels, hence the replaced slashes. An empty one adds no
    // level at all, and the report then lies directly in the kit's folder.
    core::string bundle = ReadBundleIdentifier();
    std::replace(bundle.begin(), bundle.end(), '/', '_');
    core::string path = JoinPath(JoinPath(CachesFolder(), kCrashKitDataFolder), bundle.c_str());
    return JoinPath(path, "live_report.tovrek");
}

void InstallCrashCallback()
{
    if (s_CrashTime.callbackRegistered)
    {
        PrintConsole("Crash callback already added!\n");
        return;
    }
    // The path must be ready before the kit can call back, and StartCrashReporting hands this same
    // pointer to the kit, so both sides name one file.
    s_CrashTime.liveReportPath = KeepCopy(LiveReportPath().c_str(), s_CrashTime.liveReportPath);
    // The log ring is made on first use, which allocates and takes the static guard: made
    // now, so that a crash before the first log message only reads it.
    GetCrashReportingState();
    CrashKitCallbacks callbacks;
    callbacks.version = 0;
    callbacks.handleSignal = &OnCrashCallback;
    CrashKitReporter::sharedReporter().setCrashCallbacks(callbacks);
    s_CrashTime.callbackRegistered = true;
}

bool SavePendingReport()
{
    CrashKitReporter& kit = CrashKitReporter::sharedReporter();
    // Nothing pending counts as success.
    if (!kit.hasPendingCrashReport())
        return true;
    std::vector<uint8_t> data;
    std::string error;
    if (!kit.loadPendingCrashReportData(data, error))
    {
        PrintConsole("CrashReporter: failed to load crash report data: %s\n", error.c_str());
        return false;
    }
    const core::string folder = ReportsDirectory();
    char name[64];
    // The seconds are those of the save, at the start after the crash; the time of the crash
    // itself is inside the report.
    snprintf(name, sizeof(name), "crash-%llu.tovrek", static_cast<unsigned long long>(time(nullptr)));
    if (!MakeFolders(folder))
    {
        PrintConsole("CrashReporter: could not create crash report directory: %s\n", strerror(errno));
        return false;
    }
    // The kit keeps its report until the saved copy is whole: a failed write loses nothing.
    const bool saved = WriteReportFile(JoinPath(folder, name), data);
    if (saved)
    {
        PrintConsole("CrashReporter: saved pending crash report.\n");
        // Purged once the dated file is whole, whatever happens to the copy below. After a failed
        // save the kit still has the report, and the next start tries again.
        kit.purgePendingCrashReport();
    }
    else
        PrintConsole("CrashReporter: couldn't save crash report.\n");
    const bool copied = WriteReportFile(JoinPath(folder, kPendingReportName), data);
    PrintConsole(copied ? "CrashReporter: saved copy of pending crash report.\n" : "CrashReporter: couldn't save copy of pending crash report.\n");
    return saved && copied;
}

bool StartCrashReporting()
{
    // Must run first: it sets the live report path that enableCrashReporter receives below.
    InstallCrashCallback();
    MakeFolders(ReportsDirectory());
    CrashKitReporter& kit = CrashKitReporter::sharedReporter();
    CrashKitProcessInfo process;
    process.path = ToStd(GetExecutablePath());
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path serves as the name.
    process.name = process.path.substr(process.path.rfind('/') + 1);
    process.identifier = ToStd(ReadBundleIdentifier());
    process.version = ToStd(ReadBundleReleaseNumber());
    const char* model = NuvroGetDeviceModel();
    process.hardwareModel = model != nullptr ? model : "";
    process.osVersion = ToStd(GetOperatingSystemString());
    std::string error;
    // The kit's path decides where the pending report is looked for: set it first.
    if (!kit.enableCrashReporter(s_CrashTime.liveReportPath, process, error))
    {
        PrintConsole("CrashReporter: %s\n", error.c_str());
        return false;
    }
    // The result is ignored on purpose: the return value tells whether crashes are being captured,
    // not whether an old report could be stored.
    SavePendingReport();
    return true;
}

dynamic_array<core::string> ListReports()
{
    dynamic_array<core::string> names(kMemString);
    DIR* folder = opendir(ReportsDirectory().c_str());
    if (folder == nullptr)
        return names;
    while (const dirent* entry = readdir(folder))
    {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.push_back(core::string(entry->d_name, kMemString));
    }
    closedir(folder);
    // readdir promises no order. Comparing bytes puts digits before letters, so dated reports come
    // before "crash-pending.tovrek", and equally long dates run from old to new.
    std::sort(names.begin(), names.end(), [](const core::string& a, const core::string& b) { return strcmp(a.c_str(), b.c_str()) < 0; });
    return names;
}

bool GetReportText(const core::string& name, core::string& text, int64_t& seconds)
{
    // Only a name the folder lists: a script cannot read outside the reports folder.
    bool listed = false;
    if (!name.empty() && name.find('/') == core::string::npos && name != "." && name != "..")
    {
        for (const core::string& entry : ListReports())
            if (entry == name)
                listed = true;
    }
    std::vector<uint8_t> data;
    std::string error;
    CrashKitReport report;
    // The checks short-circuit: a name that is not listed never reaches the file system as a path,
    // and a file that could not be read is not parsed. text and seconds are written only after all
    // three succeed.
    if (!listed || !ReadFile(JoinPath(ReportsDirectory(), name.c_str()), data, error) || !ParseCrashKitReport(data.data(), data.size(), report, error))
    {
        PrintConsole("CrashReporter: failed to init crash report\n");
        return false;
    }
    text = FromStd(FormatCrashKitReport(report, 0));
    // The report's time is unsigned 64-bit; values above INT64_MAX are held at that limit, as the
    // cast would make them negative.
    seconds = report.hasTimestamp ? static_cast<int64_t>(report.timestamp > uint64_t(INT64_MAX) ? INT64_MAX : report.timestamp) : 0;
    return true;
}

bool FillRecordFromReport(const uint8_t* data, size_t size, CrashReportRecord& record, core::string& error)
{
    CrashKitReport report;
    std::string reason;
    // Parsed before the record is touched, so a refused report leaves the caller's record
    // unchanged.
    if (!ParseCrashKitReport(data, size, report, reason))
    {
        error = FromStd(reason);
        return false;
    }
    record.nativeCrashPresent = true;
    record.signal_name = FromStd(report.signalName);
    record.signal_code = FromStd(report.signalCode);
    record.signal_address = report.signalAddress;
    record.signal_pc = 0;
    for (const CrashKitReport::Thread& source : report.threads)
    {
        CrashThread thread;
        thread.number = source.number;
        thread.crashed = source.crashed;
        for (uint64_t pc : source.instructionPointers)
        {
            CrashFrame frame;
            size_t index = 0;
            frame.absolute_pc = pc;
            if (const CrashKitReport::Image* image = ImageForAddress(report, pc, index))
            {
                frame.image_uuid = FromStd(image->uuid);
                frame.image_name = FromStd(image->name);
                frame.image_base_address = image->base;
                // The first image in the report is taken as the program itself; the others count
                // as libraries.
                frame.is_user_image = index == 0;
                frame.relative_pc = pc - image->base;
            }
            else
            {
                frame.image_name = "Unknown";
            }
            // A refused frame ends this thread's list, but the thread is still added with the
            // frames it has. AddThread below ends the outer loop in the same manner.
            if (!thread.AddFrame(frame))
                break;
        }
        if (!record.AddThread(thread))
            break;
    }
    record.managedExceptionPresent = report.hasManagedException;
    if (report.hasManagedException)
    {
        record.SetManagedExceptionType(FromStd(report.exceptionType));
        record.SetManagedExceptionMessage(FromStd(report.exceptionMessage));
        record.SetManagedExceptionStackTrace(FromStd(report.exceptionStackTrace));
    }
    record.logMessages.clear();
    // Narrowing to 16 bits undoes the widening in WriteLogBody: 0xFFFFFFFE is -2 again.
    for (const CrashKitReport::LogMessage& message : report.logMessages)
        record.AddLogEntry({FromStd(message.message), message.timestamp, message.frameCount, static_cast<int16_t>(message.type)});
    record.userMetadata.clear();
    for (const std::pair<std::string, std::string>& entry : report.userMetadata)
        record.userMetadata.push_back({FromStd(entry.first), FromStd(entry.second)});
    return true;
}

std::unique_ptr<CrashReportRecord> ReadPendingReport()
{
    const core::string path = JoinPath(ReportsDirectory(), kPendingReportName);
    struct stat info{};
    // Checked separately so that the ordinary case of no report gets its own message instead of a
    // load error.
    if (stat(path.c_str(), &info) != 0)
    {
        PrintConsole("CrashReporter: No pending report exists at %s\n", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> data;
    std::string error;
    if (!ReadFile(path, data, error))
    {
        PrintConsole("CrashReporter: failed to load crash report data: %s\n", error.c_str());
        return nullptr;
    }
    std::unique_ptr<CrashReportRecord> record = std::make_unique<CrashReportRecord>();
    core::string reason;
    if (!FillRecordFromReport(data.data(), data.size(), *record, reason))
    {
        PrintConsole("CrashReporter: Could not parse crash report: %s\n", reason.c_str());
        return nullptr;
    }
    return record;
}

void DeletePendingReport()
{
    const core::string path = JoinPath(ReportsDirectory(), kPendingReportName);
    if (unlink(path.c_str()) == 0)
        PrintConsole("CrashReporter: Successfully deleted pending crash report after sending it: %s\n", path.c_str());
    else
        PrintConsole("CrashReporter: Failed to delete pending crash report after sending it: %s - Error: %s\n", path.c_str(), strerror(errno));
}

std::unique_ptr<CrashReportRecord> LoadPendingReport()
{
    std::unique_ptr<CrashReportRecord> record = ReadPendingReport();
    // Deleted only after a record was made; a report that cannot be read or parsed stays in the
    // folder.
    if (record != nullptr)
        DeletePendingReport();
    return record;
}

void SetManagedException(const char* type, const char* message, const char* stackTrace)
{
    s_CrashTime.exceptionType = KeepCopy(type, s_CrashTime.exceptionType);
    s_CrashTime.exceptionMessage = KeepCopy(message, s_CrashTime.exceptionMessage);
    s_CrashTime.exceptionStackTrace = KeepCopy(stackTrace, s_CrashTime.exceptionStackTrace);
    s_CrashTime.managedExceptionPresent = true;
}

void WriteManagedExceptionField(CrashWireWriter& writer, const char* type, const char* message, const char* stackTrace)
{
    writer.MessageField(0x52, [&](CrashWireWriter& body) { WriteExceptionBody(body, type, message, stackTrace); });
}

void WriteLogAndMetadataFields(CrashWireWriter& writer, const CrashReportingState& state)
{
    // The write position is the slot the next message will take. Once the ring has wrapped, that
    // slot holds the oldest message: after 11 messages in 8 slots it is 3, so slots 3 to 7 go
    // first and 0 to 2 follow.
    const uint32_t position = state.LogWritePosition();
    if (state.LogWrapped())
    {
        for (uint32_t i = position; i < state.LogCapacity(); ++i)
            WriteLogField(writer, state.LogEntry(i));
    }
    for (uint32_t i = 0; i < position; ++i)
        WriteLogField(writer, state.LogEntry(i));

    for (const auto& entry : state.UserMetadata())
    {
        const char* key = entry.first.c_str();
        const char* value = entry.second.c_str();
        writer.MessageField(0x62, [&](CrashWireWriter& body) { WriteMetadataBody(body, key, value); });
    }
}

void OnCrash()
{
    if (!s_CrashTime.callbackRegistered || s_CrashTime.liveReportPath == nullptr)
        return;
    // Opened without O_CREAT, so it succeeds only when a live report already exists, and with
    // O_APPEND, so the engine's fields land after what is there.
    const int file = open(s_CrashTime.liveReportPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0)
    {
        WriteConsoleAtCrash("Could not open the crashlog output file\n");
        return;
    }
    {
        // The inner block ends the writer's life before the descriptor it uses is synced and
        // closed.
        CrashWireWriter writer(file);
        if (s_CrashTime.managedExceptionPresent)
            WriteManagedExceptionField(writer, s_CrashTime.exceptionType, s_CrashTime.exceptionMessage, s_CrashTime.exceptionStackTrace);
        WriteLogAndMetadataFields(writer, GetCrashReportingState());
        writer.Flush();
    }
    fsync(file);
    close(file);
}

void ResetForTests()
{
    // Retired like replaced texts instead of freed. The kit itself is not told, so a later
    // InstallCrashCallback registers with it again.
    for (const char* text : {s_CrashTime.liveReportPath, s_CrashTime.exceptionType, s_CrashTime.exceptionMessage, s_CrashTime.exceptionStackTrace})
        if (text != nullptr)
            s_RetiredTexts.push_back(text);
    s_CrashTime = CrashTimeState();
}
}

void ToLowerAsciiInPlace(core::string& text)
{
    // Works on single bytes; the bytes of a multi-byte UTF-8 character are all 0x80 or above and
    // so are not taken for letters.
    for (char& c : text)
        c = ToLowerASCII(c);
}
