/*
 * Builds a crash report record within its size limits and turns it into JSON text. Limits are
 * applied while the record is filled: threads and frames beyond their maximum are refused and long
 * messages are cut, so the writing step copies what the record holds without checking again.
 * ToJson opens the top-level object, lets the device helper add its members straight into it, then
 * adds the count, the optional crash sections and the lists. The small helpers each write one key
 * with its value, and the order of their calls is the member order of the output.
 */
#include "Modules/NuvroAnalytics/CrashReportRecord.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Runtime/Utilities/GUID.h"

namespace
{
typedef rapidjson::Writer<rapidjson::StringBuffer> CrashJsonWriter;

// The length is passed explicitly, so a text containing a zero byte is written whole instead of
// ending there. The helper needs an object already open on the writer, as do the others that take
// a key.
void WriteText(CrashJsonWriter& writer, const char* key, const core::string& value)
{
    writer.Key(key);
    writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

// An empty list still writes its key with an empty array, so a reader can rely on the member being
// present.
void WriteTexts(CrashJsonWriter& writer, const char* key, const dynamic_array<core::string>& values)
{
    writer.Key(key);
    writer.StartArray();
    for (const core::string& value : values)
        writer.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
    writer.EndArray();
}

void WriteInt(CrashJsonWriter& writer, const char* key, int32_t value)
{
    writer.Key(key);
    writer.Int(value);
}

void WriteUint(CrashJsonWriter& writer, const char* key, uint32_t value)
{
    writer.Key(key);
    writer.Uint(value);
}

void WriteUint64(CrashJsonWriter& writer, const char* key, uint64_t value)
{
    writer.Key(key);
    writer.Uint64(value);
}

void WriteBool(CrashJsonWriter& writer, const char* key, bool value)
{
    writer.Key(key);
    writer.Bool(value);
}

// Addresses are written as plain JSON integers, not as hex text: 0x1000 appears as 4096.
void WriteFrame(CrashJsonWriter& writer, const CrashFrame& frame)
{
    writer.StartObject();
    WriteText(writer, "image_uuid", frame.image_uuid);
    WriteText(writer, "image_name", frame.image_name);
    WriteUint64(writer, "image_base_address", frame.image_base_address);
    WriteText(writer, "pdb_name", frame.pdb_name);
    WriteBool(writer, "is_user_image", frame.is_user_image);
    WriteUint64(writer, "absolute_pc", frame.absolute_pc);
    WriteUint64(writer, "relative_pc", frame.relative_pc);
    WriteBool(writer, "managed", frame.managed);
    WriteText(writer, "managed_frame_desc", frame.managed_frame_desc);
    writer.EndObject();
}

// The frame limit is not tested here; it is kept by AddFrame, and this writes every frame the list
// holds, in list order.
void WriteThread(CrashJsonWriter& writer, const CrashThread& thread)
{
    writer.StartObject();
    WriteUint(writer, "number", thread.number);
    WriteText(writer, "name", thread.name);
    WriteBool(writer, "crashed", thread.crashed);
    writer.Key("frames");
    writer.StartArray();
    for (const CrashFrame& frame : thread.frames)
        WriteFrame(writer, frame);
    writer.EndArray();
    writer.EndObject();
}

// Opens no object of its own: the members land beside "counter" and the lists in the caller's
// object. A new key must therefore not clash with any other top-level key.
void WriteDevice(CrashJsonWriter& writer, const CrashDeviceInfo& d, const core::string& reportId)
{
    WriteText(writer, "app_build", d.app_build);
    WriteText(writer, "name", d.name);
    WriteText(writer, "version", d.version);
    WriteText(writer, "build_guid", d.build_guid);
    WriteTexts(writer, "build_tags", d.build_tags);
    // The id belongs to the record and not to the device values, but its place is among them,
    // which is why it is passed in separately.
    WriteText(writer, "client_report_id", reportId);
    WriteUint64(writer, "client_ts", d.client_ts);
    WriteText(writer, "userid", d.userid);
    WriteBool(writer, "debug_device", d.debug_device);
    WriteText(writer, "cpu", d.cpu);
    WriteInt(writer, "cpu_count", d.cpu_count);
    WriteInt(writer, "cpu_freq", d.cpu_freq);
    WriteUint(writer, "device_info_flags", d.device_info_flags);
    WriteText(writer, "device_model", d.device_model);
    WriteInt(writer, "device_ram", d.device_ram);
    WriteText(writer, "screen_size", d.screen_size);
    WriteInt(writer, "screen_dpi", d.screen_dpi);
    WriteInt(writer, "refresh_rate", d.refresh_rate);
    WriteUint(writer, "sensor_flags", d.sensor_flags);
    WriteText(writer, "system_language", d.system_language);
    WriteInt(writer, "device_type", d.device_type);
    WriteInt(writer, "device_vram", d.device_vram);
    WriteTexts(writer, "enabled_vr_devices", d.enabled_vr_devices);
    WriteUint(writer, "gpu_api", d.gpu_api);
    WriteUint(writer, "gpu_caps", d.gpu_caps);
    WriteUint(writer, "gpu_copy_texture_support", d.gpu_copy_texture_support);
    WriteInt(writer, "gpu_device_id", d.gpu_device_id);
    WriteInt(writer, "gpu_vendor_id", d.gpu_vendor_id);
    WriteText(writer, "gpu_driver", d.gpu_driver);
    WriteInt(writer, "gpu_max_cubemap_size", d.gpu_max_cubemap_size);
    WriteInt(writer, "gpu_max_texture_size", d.gpu_max_texture_size);
    WriteText(writer, "gfx", d.gfx);
    WriteUint(writer, "gpu_render_texture_support", d.gpu_render_texture_support);
    WriteUint(writer, "gpu_shader_caps", d.gpu_shader_caps);
    WriteInt(writer, "gpu_supported_render_target_count", d.gpu_supported_render_target_count);
    WriteUint(writer, "gpu_texture_format_support", d.gpu_texture_format_support);
    WriteText(writer, "gpu_vendor", d.gpu_vendor);
    WriteText(writer, "gpu_version", d.gpu_version);
    WriteBool(writer, "is_editor", d.is_editor);
    WriteBool(writer, "is_fullscreen", d.is_fullscreen);
    WriteBool(writer, "is_wsar_remote", d.is_wsar_remote);
    WriteBool(writer, "is_ar_app", d.is_ar_app);
    WriteText(writer, "localprojectid", d.localprojectid);
    WriteInt(writer, "os_family", d.os_family);
    WriteText(writer, "os", d.os);
    WriteText(writer, "platform", d.platform);
    WriteUint(writer, "platformid", d.platformid);
    WriteText(writer, "appid", d.appid);
    WriteInt(writer, "screen_orientation", d.screen_orientation);
    WriteText(writer, "scripting_backend", d.scripting_backend);
    WriteUint64(writer, "sessionid", d.sessionid);
    WriteText(writer, "sdk_ver", d.sdk_ver);
    WriteText(writer, "sdk_ver_full", d.sdk_ver_full);
    WriteText(writer, "vr_device_name", d.vr_device_name);
    WriteText(writer, "vr_device_model", d.vr_device_model);
}
} // namespace

// The limit counts bytes, not characters. The result can be up to three bytes shorter than the
// limit for valid UTF-8, since a character is kept whole or left out.
core::string TruncateUtf8(const core::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    // The text is longer than the limit here, so text[cut] is a real byte: the first one that
    // would be dropped. If it is a continuation byte (10xxxxxx), the cut lies inside a character.
    // With 1022 letters, a three-byte character and a limit of 1024, bytes 1024 and 1023 are
    // continuations and byte 1022 is the lead, so 1022 bytes remain.
    size_t cut = limit;
    // Back to the first byte of the character the limit falls into.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0u) == 0x80u)
        --cut;
    // A limit of 0 gives an empty text, as the loop above does not step below 0.
    return core::string(text.c_str(), cut);
}

bool CrashThread::AddFrame(const CrashFrame& frame)
{
    // Tested before appending, so the 2048th frame is accepted and the 2049th refused. The frames
    // added first are the ones kept.
    if (frames.size() >= kMaximumFrames)
        return false;
    frames.push_back(frame);
    return true;
}

// Only this constructor draws an id; a copied record keeps the id of its source.
CrashReportRecord::CrashReportRecord() : client_report_id(GUIDToString(CreateGUID()))
{
}

// The thread should have its frames before it is added: the record stores a copy, so frames added
// to the caller's object later do not reach the report.
bool CrashReportRecord::AddThread(const CrashThread& thread)
{
    if (threads.size() >= kMaximumThreads)
        return false;
    threads.push_back(thread);
    return true;
}

// The number of entries is not limited here, only the length of each message.
void CrashReportRecord::AddLogEntry(const CrashLogRecordEntry& entry)
{
    logMessages.push_back(entry);
    // The stored copy is shortened and the caller's entry stays as it was.
    logMessages.back().message = TruncateUtf8(entry.message, kMaximumMessageBytes);
}

core::string CrashReportRecord::ToJson() const
{
    rapidjson::StringBuffer buffer;
    CrashJsonWriter writer(buffer);
    writer.StartObject();
    WriteDevice(writer, device, client_report_id);
    WriteUint(writer, "counter", counter);
    // The two presence flags are independent, so a report can hold both sections, one or neither.
    // The flag decides alone: texts set without it are not written.
    if (managedExceptionPresent)
    {
        writer.Key("managed_exception");
        writer.StartObject();
        WriteText(writer, "type", type);
        WriteText(writer, "message", message);
        WriteText(writer, "stack_trace", stack_trace);
        writer.EndObject();
    }
    // Threads are written only inside this section, so a record with threads but without the flag
    // loses them in the output.
    if (nativeCrashPresent)
    {
        writer.Key("native_crash");
        writer.StartObject();
        WriteText(writer, "signal_name", signal_name);
        WriteText(writer, "signal_code", signal_code);
        WriteUint64(writer, "signal_address", signal_address);
        WriteUint64(writer, "signal_pc", signal_pc);
        writer.Key("threads");
        writer.StartArray();
        for (const CrashThread& thread : threads)
            WriteThread(writer, thread);
        writer.EndArray();
        writer.EndObject();
    }
    // Unlike the crash sections, this list and the metadata are written even when empty.
    writer.Key("log_messages");
    writer.StartArray();
    for (const CrashLogRecordEntry& entry : logMessages)
    {
        writer.StartObject();
        WriteText(writer, "message", entry.message);
        WriteUint64(writer, "ts", entry.ts);
        WriteUint(writer, "frame", entry.frame);
        // The 16-bit type widens to the helper's 32-bit integer without changing its value.
        WriteInt(writer, "type", entry.type);
        writer.EndObject();
    }
    writer.EndArray();
    writer.Key("user_metadata");
    writer.StartArray();
    for (const CrashMetadataEntry& entry : userMetadata)
    {
        writer.StartObject();
        WriteText(writer, "key", entry.key);
        WriteText(writer, "value", entry.value);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();
    // Copies the text out, because the buffer and its characters end with this call. The explicit
    // size saves a search for the terminating zero.
    return core::string(buffer.GetString(), buffer.GetSize());
}
