#include "Classes/FatalSignalReport.h"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <iterator>
#include <string>

#include "PlatformDependent/iPhonePlayer/CrashReporter.h"

namespace
{
struct FatalSignal
{
    int number;
    const char* name;
};
constexpr FatalSignal kFatalSignals[] = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"}, {SIGILL, "SIGILL"}, {SIGFPE, "SIGFPE"}, {SIGABRT, "SIGABRT"}, {SIGTRAP, "SIGTRAP"}};
constexpr int kFatalSignalCount = int(std::size(kFatalSignals));
// Deep enough to reach the launch from inside the graphics driver's compiler.
constexpr int kMostReportedFrames = 256;

// Written before any crash, only read by the handler, which may neither allocate nor lock.
struct FatalSignalState
{
    struct sigaction previous[kFatalSignalCount] = {};
    std::string reportLine;
    std::string noReportLine;
};
FatalSignalState s_FatalSignalState;

void WriteText(const char* text)
{
    size_t left = strlen(text);
    while (left > 0)
    {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= size_t(written);
    }
}

void WriteSignalNumber(int number)
{
    char digits[12];
    int count = 0;
    unsigned value = unsigned(number);
    do
    {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 && count < int(sizeof(digits)) - 1);
    char text[sizeof(digits)];
    for (int i = 0; i < count; ++i)
        text[i] = digits[count - 1 - i];
    text[count] = '\0';
    WriteText(text);
}

bool HandsOnToAHandler(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) != 0 || (action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    int index = 0;
    while (index < kFatalSignalCount && kFatalSignals[index].number != signal)
        ++index;
    WriteText("nuvro-player: fatal signal ");
    WriteSignalNumber(signal);
    if (index < kFatalSignalCount)
    {
        WriteText(" (");
        WriteText(kFatalSignals[index].name);
        WriteText(")");
    }
    WriteText(", backtrace:\n");
    void* frames[kMostReportedFrames];
    const int frameCount = backtrace(frames, kMostReportedFrames);
    backtrace_symbols_fd(frames, frameCount, STDERR_FILENO);
    if (index < kFatalSignalCount && HandsOnToAHandler(s_FatalSignalState.previous[index]))
    {
        WriteText(s_FatalSignalState.reportLine.c_str());
        const struct sigaction& previous = s_FatalSignalState.previous[index];
        if ((previous.sa_flags & SA_SIGINFO) != 0)
            previous.sa_sigaction(signal, info, context);
        else
            previous.sa_handler(signal);
    }
    else
        WriteText(s_FatalSignalState.noReportLine.c_str());
    // A handler that returned, or none: the default action ends the process once this
    // handler returns and the signal, raised again, is unblocked.
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    raise(signal);
}
} // namespace

void InstallFatalSignalReport()
{
    s_FatalSignalState.reportLine = std::string("nuvro-player: the crash report goes to ") + CrashReporter::LiveReportPath().c_str() +
                                    "; the next start saves it into " + CrashReporter::ReportsDirectory().c_str() + "\n";
    s_FatalSignalState.noReportLine = "nuvro-player: crash reporting is off: no report is written\n";
    // The first backtrace loads the unwinder, which allocates: done now, not in the handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
    for (int i = 0; i < kFatalSignalCount; ++i)
    {
        struct sigaction action{};
        action.sa_sigaction = &OnFatalSignal;
        // The crash reporter's alternate stack, when it set one, also serves this handler.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(kFatalSignals[i].number, &action, &s_FatalSignalState.previous[i]);
    }
}
