#pragma once
// The engine's record of a crash report as the uploader sends it: the application and
// device snapshot, the signal, the threads with their frames, the managed exception,
// recent log messages and user metadata, written as one compact JSON object in a fixed
// member order. Texts are kept within their limits (messages 1024 bytes, stack traces
// 65535), cut before a character that would not fit whole. Copying a record copies every
// thread with its frames and strings.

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

// The application, device and graphics values a report carries; the crash reporting
// service fills them when it completes a record.
struct CrashDeviceInfo
{
    core::string app_build;
    core::string name;
    core::string version;
    core::string build_guid;
    dynamic_array<core::string> build_tags;
    uint64_t client_ts = 0;
    core::string userid;
    bool debug_device = false;
    core::string cpu;
    int32_t cpu_count = 0;
    int32_t cpu_freq = 0;
    uint32_t device_info_flags = 0;
    core::string device_model;
    int32_t device_ram = 0;
    core::string screen_size;
    int32_t screen_dpi = 0;
    int32_t refresh_rate = 0;
    uint32_t sensor_flags = 0;
    core::string system_language;
    int32_t device_type = 0;
    int32_t device_vram = 0;
    dynamic_array<core::string> enabled_vr_devices;
    uint32_t gpu_api = 0;
    uint32_t gpu_caps = 0;
    uint32_t gpu_copy_texture_support = 0;
    int32_t gpu_device_id = 0;
    int32_t gpu_vendor_id = 0;
    core::string gpu_driver;
    int32_t gpu_max_cubemap_size = 0;
    int32_t gpu_max_texture_size = 0;
    core::string gfx;
    uint32_t gpu_render_texture_support = 0;
    uint32_t gpu_shader_caps = 0;
    int32_t gpu_supported_render_target_count = 0;
    uint32_t gpu_texture_format_support = 0;
    core::string gpu_vendor;
    core::string gpu_version;
    bool is_editor = false;
    bool is_fullscreen = false;
    bool is_wsar_remote = false;
    bool is_ar_app = false;
    core::string localprojectid;
    int32_t os_family = 0;
    core::string os;
    core::string platform;
    uint32_t platformid = 0;
    core::string appid;
    int32_t screen_orientation = 0;
    core::string scripting_backend;
    uint64_t sessionid = 0;
    core::string sdk_ver;
    core::string sdk_ver_full;
    core::string vr_device_name;
    core::string vr_device_model;
};

// The first `limit` bytes of a UTF-8 text, less the start of a character cut short.
core::string TruncateUtf8(const core::string& text, size_t limit);

struct CrashReportRecord
{
    static constexpr size_t kMaximumThreads = 1024;
    static constexpr size_t kMaximumMessageBytes = 1024;
    static constexpr size_t kMaximumStackTraceBytes = 65535;

    // A new random report id (32 hex digits) and a count of 1.
    CrashReportRecord();

    CrashDeviceInfo device;
    core::string client_report_id;
    // How many occurrences the report stands for.
    uint32_t counter = 1;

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
    // The message is kept to 1024 bytes.
    void AddLogEntry(const CrashLogRecordEntry& entry);
    void SetManagedExceptionType(const core::string& text) { type = text; }
    void SetManagedExceptionMessage(const core::string& text) { message = TruncateUtf8(text, kMaximumMessageBytes); }
    void SetManagedExceptionStackTrace(const core::string& text) { stack_trace = TruncateUtf8(text, kMaximumStackTraceBytes); }

    // The record as one compact JSON object.
    core::string ToJson() const;
};
