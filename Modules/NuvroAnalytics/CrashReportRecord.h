#pragma once
// The engine's record of a crash report as the uploader sends it: the signal, the
// threads with their frames, the managed exception, recent log messages and user
// metadata. Copying a record copies every thread with its frames and strings.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/dynamic_array.h"

struct CrashFrame
{
    core::string image_uuid;
    core::string image_name;
    uint64_t image_base_address = 0;
    core::string pdb_name;
    bool is_user_image = false;
    uint64_t absolute_pc = 0;
    uint64_t relative_pc = 0;
    bool managed = false;
    core::string managed_frame_desc;
};

struct CrashThread
{
    static constexpr size_t kMaximumFrames = 2048;

    uint32_t number = 0;
    core::string name;
    bool crashed = false;
    dynamic_array<CrashFrame> frames;

    // Appends a copy; false and nothing appended once the thread holds 2048 frames.
    bool AddFrame(const CrashFrame& frame);
};

struct CrashLogRecordEntry
{
    core::string message;
    uint64_t ts = 0;
    uint32_t frame = 0;
    int16_t type = 0;
};

struct CrashMetadataEntry
{
    core::string key;
    core::string value;
};

struct CrashReportRecord
{
    static constexpr size_t kMaximumThreads = 1024;

    bool nativeCrashPresent = false;
    core::string signal_name;
    core::string signal_code;
    uint64_t signal_address = 0;
    uint64_t signal_pc = 0;
    dynamic_array<CrashThread> threads;

    bool managedExceptionPresent = false;
    core::string type;
    core::string message;
    core::string stack_trace;

    dynamic_array<CrashLogRecordEntry> logMessages;
    dynamic_array<CrashMetadataEntry> userMetadata;

    // Appends a copy with its frames; false and nothing appended at 1024 threads.
    bool AddThread(const CrashThread& thread);
    void AddLogEntry(const CrashLogRecordEntry& entry) { logMessages.push_back(entry); }
    void SetManagedExceptionType(const core::string& text) { type = text; }
    void SetManagedExceptionMessage(const core::string& text) { message = text; }
    void SetManagedExceptionStackTrace(const core::string& text) { stack_trace = text; }
};
