#pragma once
// A crash report of the kit: what the signal handler wrote at crash time plus the
// fields the engine appended, parsed from the report file, and its text rendering.
//
// File layout: the four bytes "TVRK", a format byte (1), then top-level fields in the
// wire format of CrashWire.h, to the end of the file:
//   1 timestamp (varint, seconds since 1970)
//   2 signal: 1 name, 2 code (strings), 3 address (varint)
//   3 process: 1 name, 2 path, 3 identifier, 4 version, 5 hardware model, 6 OS version,
//     7 code type (strings), 8 process ID, 9 parent process ID (varints)
//   4 thread (repeated): 1 number, 2 crashed (varints), 3 frame (repeated): 1 pc (varint)
//   5 binary image (repeated): 1 base, 2 size (varints), 3 name, 4 UUID (strings)
//   10 managed exception: 1 type, 2 message, 3 stack trace (strings)
//   11 log message (repeated): 1 message (string), 2 timestamp, 3 frame count,
//      4 type (varints; the type is a signed value sent as its 32-bit pattern)
//   12 user metadata (repeated): 1 key, 2 value (strings)
// Unknown fields are skipped; a repeated singular field keeps its last value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

inline constexpr char kCrashKitMagic[4] = {'T', 'V', 'R', 'K'};
inline constexpr uint8_t kCrashKitFormat = 1;

struct CrashKitReport
{
    bool hasTimestamp = false;
    uint64_t timestamp = 0;

    std::string signalName;
    std::string signalCode;
    uint64_t signalAddress = 0;

    std::string processName;
    std::string processPath;
    std::string identifier;
    std::string version;
    std::string hardwareModel;
    std::string osVersion;
    std::string codeType;
    uint64_t processID = 0;
    uint64_t parentProcessID = 0;

    struct Thread
    {
        uint32_t number = 0;
        bool crashed = false;
        std::vector<uint64_t> instructionPointers;
    };
    std::vector<Thread> threads;

    struct Image
    {
        uint64_t base = 0;
        uint64_t size = 0;
        std::string name;
        std::string uuid;
    };
    std::vector<Image> images;

    bool hasManagedException = false;
    std::string exceptionType;
    std::string exceptionMessage;
    std::string exceptionStackTrace;

    struct LogMessage
    {
        std::string message;
        uint64_t timestamp = 0;
        uint32_t frameCount = 0;
        int32_t type = 0;
    };
    std::vector<LogMessage> logMessages;

    std::vector<std::pair<std::string, std::string>> userMetadata;
};

// False with the reason when the bytes are not a report or a field does not fit.
bool ParseCrashKitReport(const uint8_t* data, size_t size, CrashKitReport& report, std::string& error);

// The report in the iOS crash-log layout (format 0, the only one): header, system,
// signal, managed exception, threads and binary images sorted by base address, each
// line ending with "\n".
std::string FormatCrashKitReport(const CrashKitReport& report, int format);
