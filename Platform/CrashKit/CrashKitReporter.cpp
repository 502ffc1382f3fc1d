/*
 * Installs handlers for fatal signals that write a crash report to a file, and lets a later run
 * find, load and delete that file. Enabling does the work that needs the heap ahead of time: it
 * encodes the process and image fields into s_State, so the handler just copies them after the
 * time, signal and backtrace. The usual order is to set callbacks, enable, then query the pending
 * report; the query methods use the path that enabling stores. Enabling leaves an existing report
 * file alone, and only a crash overwrites it.
 */
#include "Platform/CrashKit/CrashKitReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <algorithm>
#include <iterator>

#include "Platform/CrashKit/CrashKitReport.h"
#include "Platform/CrashKit/CrashWire.h"

namespace
{
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr int kSignalCount = int(std::size(kSignals));
constexpr int kMaximumFrames = 128;
constexpr size_t kPathCapacity = 4096;

// Crash-time state, written before any crash and only read by the handler.
struct CrashTimeState
{
    // A plain array, so the handler can pass the path to open without touching a std::string.
    char livePath[kPathCapacity] = {};
    std::vector<uint8_t> prepared;   // the process and image fields, encoded
    CrashKitCallbacks callbacks;
    // One entry per element of kSignals, at the same index; filled when the handlers are installed
    // and put back when they are removed.
    struct sigaction previous[kSignalCount] = {};
    std::vector<uint8_t> alternateStack;
};
CrashTimeState s_State;

// The key is a field number shifted left by 3 plus the wire type, in one byte. The value follows
// in groups of 7 bits, lowest first, with the top bit set on all but the last: 300 becomes AC 02.
// The do loop makes sure that 0 still writes one byte.
void AppendVarintField(std::vector<uint8_t>& out, uint8_t key, uint64_t value)
{
    out.push_back(key);
    do
    {
        uint8_t byte = value & 0x7F;
        value >>= 7;
        out.push_back(byte | (value != 0 ? 0x80 : 0));
    } while (value != 0);
}

// The length goes before the body, so the body must be complete when this is called.
void AppendNested(std::vector<uint8_t>& out, uint8_t key, const std::vector<uint8_t>& body)
{
    AppendVarintField(out, key, body.size());
    out.insert(out.end(), body.begin(), body.end());
}

void AppendStringField(std::vector<uint8_t>& out, uint8_t key, const std::string& text)
{
    AppendVarintField(out, key, text.size());
    out.insert(out.end(), text.begin(), text.end());
}

// Walks the ELF notes of a loaded module for the GNU build ID and returns its first 16 bytes as up
// to 32 uppercase hex digits, so a 20-byte ID is cut. Without such a note the result is empty.
std::string BuildID(const dl_phdr_info* info)
{
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_NOTE)
            continue;
        const uint8_t* note = reinterpret_cast<const uint8_t*>(info->dlpi_addr + header.p_vaddr);
        const uint8_t* end = note + header.p_memsz;
        while (note + sizeof(ElfW(Nhdr)) <= end)
        {
            const ElfW(Nhdr)* entry = reinterpret_cast<const ElfW(Nhdr)*>(note);
            const uint8_t* name = note + sizeof(ElfW(Nhdr));
            // Note names and descriptors are padded to 4 bytes: a size of 5 takes up 8.
            const uint8_t* descriptor = name + ((entry->n_namesz + 3) & ~3u);
            if (descriptor + entry->n_descsz > end)
                break;
            if (entry->n_type == NT_GNU_BUILD_ID && entry->n_namesz == 4 && memcmp(name, "GNU", 4) == 0)
            {
                std::string text;
                for (uint32_t b = 0; b < entry->n_descsz && b < 16; ++b)
                {
                    text += kHex[descriptor[b] >> 4];
                    text += kHex[descriptor[b] & 15];
                }
                return text;
            }
            note = descriptor + ((entry->n_descsz + 3) & ~3u);
        }
    }
    return std::string();
}

// Encodes one module as an image field; dl_iterate_phdr calls it for each. It returns 0 even for a
// skipped module, because a non-zero result would end the iteration.
int CollectImage(dl_phdr_info* info, size_t, void* data)
{
    std::vector<uint8_t>& out = *static_cast<std::vector<uint8_t>*>(data);
    uint64_t low = UINT64_MAX, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i)
    {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        // The image spans from its lowest to its highest loadable address, gaps included: segments
        // 0x1000-0x1800 and 0x3000-0x3400 give base 0x1000 and size 0x2400.
        low = std::min<uint64_t>(low, info->dlpi_addr + header.p_vaddr);
        high = std::max<uint64_t>(high, info->dlpi_addr + header.p_vaddr + header.p_memsz);
    }
    if (low >= high)
        return 0;
    std::string name = info->dlpi_name != nullptr ? info->dlpi_name : "";
    if (name.empty())
    {
        char path[kPathCapacity];
        // The main program is listed with an empty name, so its path comes from /proc. readlink
        // adds no terminator, hence the explicit length, and a failure leaves the name empty.
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        name.assign(path, length > 0 ? size_t(length) : 0);
    }
    std::vector<uint8_t> image;
    AppendVarintField(image, 0x08, low);
    AppendVarintField(image, 0x10, high - low);
    AppendStringField(image, 0x1A, name);
    AppendStringField(image, 0x22, BuildID(info));
    AppendNested(out, 0x2A, image);
    return 0;
}

std::vector<uint8_t> PrepareFields(const CrashKitProcessInfo& process)
{
    std::vector<uint8_t> fields;
    std::vector<uint8_t> facts;
    AppendStringField(facts, 0x0A, process.name);
    AppendStringField(facts, 0x12, process.path);
    AppendStringField(facts, 0x1A, process.identifier);
    AppendStringField(facts, 0x22, process.version);
    AppendStringField(facts, 0x2A, process.hardwareModel);
    AppendStringField(facts, 0x32, process.osVersion);
#if defined(__aarch64__)
    AppendStringField(facts, 0x3A, "ARM-64");
#else
    AppendStringField(facts, 0x3A, "X86-64");
#endif
    AppendVarintField(facts, 0x40, uint64_t(getpid()));
    AppendVarintField(facts, 0x48, uint64_t(getppid()));
    AppendNested(fields, 0x1A, facts);
    // This is a snapshot: modules loaded after enabling are not in the list, and their frames will
    // match no image.
    dl_iterate_phdr(&CollectImage, &fields);
    return fields;
}

const char* SignalName(int signal)
{
    switch (signal)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        case SIGABRT: return "SIGABRT";
        case SIGTRAP: return "SIGTRAP";
        default: return "UNKNOWN";
    }
}

// The code's name where the kit knows it, else its decimal value (written into the buffer).
const char* SignalCodeName(int signal, int code, char (&buffer)[16])
{
    if (signal == SIGSEGV && code == SEGV_MAPERR)
        return "SEGV_MAPERR";
    if (signal == SIGSEGV && code == SEGV_ACCERR)
        return "SEGV_ACCERR";
    if (signal == SIGBUS && code == BUS_ADRALN)
        return "BUS_ADRALN";
    if (signal == SIGBUS && code == BUS_ADRERR)
        return "BUS_ADRERR";
    if (signal == SIGILL && code == ILL_ILLOPC)
        return "ILL_ILLOPC";
    if (signal == SIGFPE && code == FPE_INTDIV)
        return "FPE_INTDIV";
    char digits[16];
    int count = 0;
    // Negating as unsigned also handles the lowest int, whose positive value does not fit an int.
    // Digits come out last first and are reversed below; sign, ten digits and terminator need 12
    // of the 16 characters.
    unsigned value = code < 0 ? 0u - unsigned(code) : unsigned(code);
    do
    {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < 14);
    int at = 0;
    if (code < 0)
        buffer[at++] = '-';
    while (count > 0)
        buffer[at++] = digits[--count];
    buffer[at] = '\0';
    return buffer;
}

// Runs inside the signal handler, so its buffers are on the stack and it reads what enabling
// prepared. If the file cannot be opened it returns silently, and the handler still goes on to the
// callback.
void WriteLiveReport(int signal, const siginfo_t* info)
{
    const int file = open(s_State.livePath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return;
    {
        CrashWireWriter writer(file);
        writer.Bytes(kCrashKitMagic, sizeof(kCrashKitMagic));
        writer.Byte(kCrashKitFormat);
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        writer.VarintField(0x08, uint64_t(now.tv_sec));

        char codeBuffer[16];
        const char* name = SignalName(signal);
        const char* code = SignalCodeName(signal, info != nullptr ? info->si_code : 0, codeBuffer);
        const uint64_t address = info != nullptr ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
        writer.MessageField(0x12, [&](CrashWireWriter& signalMessage) {
            signalMessage.StringField(0x0A, name);
            signalMessage.StringField(0x12, code);
            signalMessage.VarintField(0x18, address);
        });

        void* frames[kMaximumFrames];
        const int frameCount = backtrace(frames, kMaximumFrames);
        writer.MessageField(0x22, [&](CrashWireWriter& thread) {
            thread.VarintField(0x08, 0);
            // Only the thread that received the signal is written, as number 0 and marked as
            // crashed.
            thread.VarintField(0x10, 1);
            for (int i = 0; i < frameCount; ++i)
                thread.MessageField(0x1A, [&](CrashWireWriter& frame) { frame.VarintField(0x08, reinterpret_cast<uintptr_t>(frames[i])); });
        });
        // The prepared bytes are already whole top-level fields, so they can be appended as they
        // are.
        writer.Bytes(s_State.prepared.data(), s_State.prepared.size());
        writer.Flush();
    }
    fsync(file);
    close(file);
}

void HandleCrashSignal(int signal, siginfo_t* info, void*)
{
    WriteLiveReport(signal, info);
    // The callback comes after the report is written and synced, so a fault inside it cannot cost
    // the report.
    if (s_State.callbacks.handleSignal != nullptr)
        s_State.callbacks.handleSignal(s_State.callbacks.context);
    // The default action ends the process once the handler returns and the signal,
    // raised again here, is unblocked (a fault re-executes and faults again).
    struct sigaction fallback{};
    // Without this reset the raised signal would come back to this same handler.
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}

// Creates each parent folder but not the last component: "/data/crash/live" makes "/data" and
// "/data/crash". The search starts at 1 to pass over the leading slash, and folders that exist
// already are fine.
bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}
}

CrashKitReporter& CrashKitReporter::sharedReporter()
{
    static CrashKitReporter s_Reporter;
    return s_Reporter;
}

// Only version 0 is accepted; a refused struct leaves the earlier callbacks in force.
bool CrashKitReporter::setCrashCallbacks(const CrashKitCallbacks& callbacks)
{
    if (callbacks.version != 0)
        return false;
    s_State.callbacks = callbacks;
    return true;
}

bool CrashKitReporter::enableCrashReporter(const std::string& liveReportPath, const CrashKitProcessInfo& process, std::string& error)
{
    // A length equal to the capacity is refused too, since the copy into livePath needs room for
    // the terminator.
    if (liveReportPath.empty() || liveReportPath.size() >= kPathCapacity)
    {
        error = "The live report path is empty or too long";
        return false;
    }
    if (!MakeFolders(liveReportPath))
    {
        error = "Could not create the folder of " + liveReportPath + ": " + strerror(errno);
        return false;
    }
    // Enabling again must first put the old handlers back; otherwise sigaction below would save
    // our own handler as the previous one. It also means our handler is not installed while
    // s_State is rewritten.
    if (m_Enabled)
        disableCrashReporter();
    m_LivePath = liveReportPath;
    memcpy(s_State.livePath, liveReportPath.c_str(), liveReportPath.size() + 1);
    s_State.prepared = PrepareFields(process);
    // The first backtrace loads the unwinder, which allocates: done now, not in the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);

    // A handler cannot run on a stack that has overflowed, so it gets its own. The system keeps
    // the pointer, also after disabling, so the vector is sized once and must not be reallocated.
    // sigaltstack covers the calling thread only.
    if (s_State.alternateStack.empty())
    {
        s_State.alternateStack.resize(size_t(SIGSTKSZ) * 4);
        stack_t stack{};
        stack.ss_sp = s_State.alternateStack.data();
        stack.ss_size = s_State.alternateStack.size();
        sigaltstack(&stack, nullptr);
    }
    for (int i = 0; i < kSignalCount; ++i)
    {
        struct sigaction action{};
        action.sa_sigaction = &HandleCrashSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &s_State.previous[i]);
    }
    m_Enabled = true;
    return true;
}

// Does nothing when not enabled. The live path is kept, so a pending report can still be loaded or
// purged afterwards.
void CrashKitReporter::disableCrashReporter()
{
    if (!m_Enabled)
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &s_State.previous[i], nullptr);
    m_Enabled = false;
}

// An empty file does not count as a report, and before the first enabling the path is empty and
// the answer is false.
bool CrashKitReporter::hasPendingCrashReport() const
{
    struct stat info{};
    return !m_LivePath.empty() && stat(m_LivePath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

bool CrashKitReporter::loadPendingCrashReportData(std::vector<uint8_t>& data, std::string& error) const
{
    std::ifstream file(m_LivePath, std::ios::binary);
    if (!file)
    {
        error = "No pending crash report at " + m_LivePath;
        return false;
    }
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool CrashKitReporter::purgePendingCrashReport()
{
    // A file that is already gone counts as purged, so repeated calls succeed.
    return !m_LivePath.empty() && (unlink(m_LivePath.c_str()) == 0 || errno == ENOENT);
}
