#pragma once
// The crash-capture kit: signal handlers that write a live report at crash time, then
// call the application's crash callback, then let the signal end the process. At the
// next start the live report is the pending report, until it is purged.
//
// Everything the handler writes but the signal, the thread and the time (the process
// facts and the loaded images) is encoded when the reporter is enabled, so that the
// handler only calls open, write, fsync, close, backtrace and the callback.

#include <cstdint>
#include <string>
#include <vector>

struct CrashKitCallbacks
{
    uint32_t version = 0;   // 0, the only version
    void* context = nullptr;
    // Runs inside the signal handler after the live report is written and closed.
    void (*handleSignal)(void* context) = nullptr;
};

struct CrashKitProcessInfo
{
    std::string name;
    std::string path;
    std::string identifier;
    std::string version;
    std::string hardwareModel;
    std::string osVersion;
};

// The name of the kit's folder below the Caches folder, where it keeps live reports.
inline constexpr const char* kCrashKitDataFolder = "com.nuvro.crashkit";

class CrashKitReporter
{
public:
    static CrashKitReporter& sharedReporter();

    // Kept for the next crash; a version other than 0 is refused.
    bool setCrashCallbacks(const CrashKitCallbacks& callbacks);
    // Creates the live report's folder, encodes the process facts and images and installs
    // the handlers (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP) on an alternate
    // stack. A pending report at the path stays until purged.
    bool enableCrashReporter(const std::string& liveReportPath, const CrashKitProcessInfo& process, std::string& error);
    // Puts the previous handlers back (tests, shut-down).
    void disableCrashReporter();
    bool isEnabled() const { return m_Enabled; }

    bool hasPendingCrashReport() const;
    bool loadPendingCrashReportData(std::vector<uint8_t>& data, std::string& error) const;
    bool purgePendingCrashReport();
    const std::string& liveReportPath() const { return m_LivePath; }

private:
    bool m_Enabled = false;
    std::string m_LivePath;
};
