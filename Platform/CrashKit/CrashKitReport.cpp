/*
 * Turns the bytes of a crash report into a CrashKitReport and renders that struct as text. Parsing
 * checks the magic and format byte, then walks the top-level fields; each nested message is walked
 * by the same loop over its own byte range, with a lambda that maps field numbers to members. A
 * false from any level travels up to ParseCrashKitReport, which then empties the report. Rendering
 * is independent of parsing: it works from the struct alone and leaves out the log messages and
 * user metadata.
 */
#include "Platform/CrashKit/CrashKitReport.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "Platform/CrashKit/CrashWire.h"

namespace
{
// Calls visit(fieldNumber, wireType, reader) for each field; visit reads or skips the value.
template <typename Visit>
bool ForEachField(const uint8_t* data, size_t size, Visit visit)
{
    CrashWireReader reader(data, size);
    while (!reader.AtEnd())
    {
        uint32_t field = 0, wireType = 0;
        // The visitor has to consume the value it is shown, because the next pass reads a key from
        // wherever the reader then stands. Its false ends the walk at once.
        if (!reader.ReadKey(field, wireType) || !visit(field, wireType, reader))
            return false;
    }
    return true;
}

// A known field with the wrong wire type is an error, unlike an unknown field, which is skipped.
// The length is passed to assign, so zero bytes inside the text do not end it.
bool ReadString(uint32_t wireType, CrashWireReader& reader, std::string& out)
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    if (wireType != 2 || !reader.ReadLengthDelimited(bytes, size))
        return false;
    out.assign(reinterpret_cast<const char*>(bytes), size);
    return true;
}

// Takes varints (wire type 0) only; on failure the target keeps its earlier value.
template <typename T>
bool ReadNumber(uint32_t wireType, CrashWireReader& reader, T& out)
{
    uint64_t value = 0;
    if (wireType != 0 || !reader.ReadVarint(value))
        return false;
    out = static_cast<T>(value);
    return true;
}

// The nested fields get a reader over just the delimited bytes, so the end of the message is the
// end of that walk. The order of the && chain matters: bytes and size are set by the second
// operand and used by the third.
template <typename Visit>
bool ReadMessage(uint32_t wireType, CrashWireReader& reader, Visit visit)
{
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    return wireType == 2 && reader.ReadLengthDelimited(bytes, size) && ForEachField(bytes, size, visit);
}

// Fields go straight into the report without clearing it first, so a second signal message
// replaces just the strings and numbers it carries. ReadProcess merges in the same way.
bool ReadSignal(uint32_t wireType, CrashWireReader& reader, CrashKitReport& report)
{
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadString(type, in, report.signalName);
            case 2: return ReadString(type, in, report.signalCode);
            case 3: return ReadNumber(type, in, report.signalAddress);
            default: return in.Skip(type);
        }
    });
}

bool ReadProcess(uint32_t wireType, CrashWireReader& reader, CrashKitReport& report)
{
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadString(type, in, report.processName);
            case 2: return ReadString(type, in, report.processPath);
            case 3: return ReadString(type, in, report.identifier);
            case 4: return ReadString(type, in, report.version);
            case 5: return ReadString(type, in, report.hardwareModel);
            case 6: return ReadString(type, in, report.osVersion);
            case 7: return ReadString(type, in, report.codeType);
            case 8: return ReadNumber(type, in, report.processID);
            case 9: return ReadNumber(type, in, report.parentProcessID);
            default: return in.Skip(type);
        }
    });
}

bool ReadThread(uint32_t wireType, CrashWireReader& reader, CrashKitReport::Thread& thread)
{
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadNumber(type, in, thread.number);
            case 2:
            {
                uint64_t crashed = 0;
                if (!ReadNumber(type, in, crashed))
                    return false;
                // Any non-zero varint marks the thread as crashed.
                thread.crashed = crashed != 0;
                return true;
            }
            case 3:
            {
                // A frame message without field 1 still adds an entry, with the address 0, so
                // later frames keep their positions in the backtrace.
                uint64_t pc = 0;
                const bool read = ReadMessage(type, in, [&](uint32_t frameField, uint32_t frameType, CrashWireReader& frame) {
                    return frameField == 1 ? ReadNumber(frameType, frame, pc) : frame.Skip(frameType);
                });
                if (read)
                    thread.instructionPointers.push_back(pc);
                return read;
            }
            default: return in.Skip(type);
        }
    });
}

bool ReadImage(uint32_t wireType, CrashWireReader& reader, CrashKitReport::Image& image)
{
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadNumber(type, in, image.base);
            case 2: return ReadNumber(type, in, image.size);
            case 3: return ReadString(type, in, image.name);
            case 4: return ReadString(type, in, image.uuid);
            default: return in.Skip(type);
        }
    });
}

// Clears the three strings first, so that a repeated exception message replaces the earlier one
// whole: a type from the first is not paired with a message from the second.
bool ReadManagedException(uint32_t wireType, CrashWireReader& reader, CrashKitReport& report)
{
    report.hasManagedException = true;
    report.exceptionType.clear();
    report.exceptionMessage.clear();
    report.exceptionStackTrace.clear();
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadString(type, in, report.exceptionType);
            case 2: return ReadString(type, in, report.exceptionMessage);
            case 3: return ReadString(type, in, report.exceptionStackTrace);
            default: return in.Skip(type);
        }
    });
}

bool ReadLogMessage(uint32_t wireType, CrashWireReader& reader, CrashKitReport::LogMessage& message)
{
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadString(type, in, message.message);
            case 2: return ReadNumber(type, in, message.timestamp);
            case 3: return ReadNumber(type, in, message.frameCount);
            case 4:
            {
                uint64_t pattern = 0;
                if (!ReadNumber(type, in, pattern))
                    return false;
                // Keeps the low 32 bits and reinterprets them as signed: the pattern 4294967295
                // (0xFFFFFFFF) becomes -1.
                message.type = static_cast<int32_t>(static_cast<uint32_t>(pattern));
                return true;
            }
            default: return in.Skip(type);
        }
    });
}

bool ReadMetadata(uint32_t wireType, CrashWireReader& reader, std::pair<std::string, std::string>& entry)
{
    return ReadMessage(wireType, reader, [&](uint32_t field, uint32_t type, CrashWireReader& in) {
        switch (field)
        {
            case 1: return ReadString(type, in, entry.first);
            case 2: return ReadString(type, in, entry.second);
            default: return in.Skip(type);
        }
    });
}

// Repeated fields get a new element before their content is read, and hasTimestamp is set before
// its number is. A failed read can therefore leave partial entries behind; the caller must discard
// the report when this returns false.
bool ReadTopLevelField(uint32_t field, uint32_t wireType, CrashWireReader& reader, CrashKitReport& report)
{
    switch (field)
    {
        case 1:
            report.hasTimestamp = true;
            return ReadNumber(wireType, reader, report.timestamp);
        case 2: return ReadSignal(wireType, reader, report);
        case 3: return ReadProcess(wireType, reader, report);
        case 4:
            report.threads.emplace_back();
            return ReadThread(wireType, reader, report.threads.back());
        case 5:
            report.images.emplace_back();
            return ReadImage(wireType, reader, report.images.back());
        case 10: return ReadManagedException(wireType, reader, report);
        case 11:
            report.logMessages.emplace_back();
            return ReadLogMessage(wireType, reader, report.logMessages.back());
        case 12:
            report.userMetadata.emplace_back();
            return ReadMetadata(wireType, reader, report.userMetadata.back());
        default: return reader.Skip(wireType);
    }
}

// The attribute has the compiler check the arguments from the third parameter on against the
// format in the second. It sits on a separate declaration because GCC does not accept it in this
// position on a definition.
void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& out, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    // vsnprintf returns the length the full text would have had, which can exceed the buffer. The
    // minimum limits the append to the 1023 characters that line can hold before its terminator.
    if (length > 0)
        out.append(line, std::min<size_t>(size_t(length), sizeof(line) - 1));
}

// "/usr/lib/libc.so" gives "libc.so", and a path without a slash comes back whole. The result
// points into the string passed in, so it is valid only while that string lives unchanged.
const char* BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path.c_str() : path.c_str() + slash + 1;
}

// Comparing address - base with the size avoids computing base + size, which could wrap for an
// image near the top of the address space; the base test must come first so that the subtraction
// cannot wrap. With base 0x1000 and size 0x200, 0x11ff is inside and 0x1200 is not. An image of
// size 0 contains nothing, and the first match in report order wins.
const CrashKitReport::Image* ImageContaining(const CrashKitReport& report, uint64_t address)
{
    for (const CrashKitReport::Image& image : report.images)
        if (image.base <= address && address - image.base < image.size)
            return &image;
    return nullptr;
}

// Multi-line texts keep the layout: every line of them ends with "\n".
void AppendLines(std::string& out, const std::string& text)
{
    // "a\nb" and "a\nb\n" both come out as "a\nb\n", since a final newline moves start to the end
    // of the text and stops the loop. An empty text adds nothing.
    size_t start = 0;
    while (start < text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        out.append(text, start, end - start);
        out += '\n';
        start = end + 1;
    }
}
}

bool ParseCrashKitReport(const uint8_t* data, size_t size, CrashKitReport& report, std::string& error)
{
    report = CrashKitReport();
    // At least five bytes are needed, the magic and the format byte, and the size is tested before
    // memcmp and the format check read them.
    if (data == nullptr || size < sizeof(kCrashKitMagic) + 1 || memcmp(data, kCrashKitMagic, sizeof(kCrashKitMagic)) != 0)
    {
        error = "The data is not a crash report";
        return false;
    }
    if (data[sizeof(kCrashKitMagic)] != kCrashKitFormat)
    {
        error = "The crash report format " + std::to_string(data[sizeof(kCrashKitMagic)]) + " is not supported";
        return false;
    }
    const size_t headerSize = sizeof(kCrashKitMagic) + 1;
    const bool read = ForEachField(data + headerSize, size - headerSize, [&](uint32_t field, uint32_t wireType, CrashWireReader& reader) {
        return ReadTopLevelField(field, wireType, reader, report);
    });
    if (!read)
    {
        // Drops whatever was read before the failure, so the caller gets either a complete report
        // or an empty one.
        report = CrashKitReport();
        error = "The crash report is truncated or damaged";
        return false;
    }
    return true;
}

// The format number is ignored. An empty code type is shown as "ARM-64", both in the header and on
// each binary image line.
std::string FormatCrashKitReport(const CrashKitReport& report, int)
{
    std::string out;
    const char* codeType = report.codeType.empty() ? "ARM-64" : report.codeType.c_str();
    // The identifier is derived from the time and process rather than being random: timestamp
    // 1700000000 and process 42 give "000000006553F100-42".
    AppendFormat(out, "Incident Identifier: %016" PRIX64 "-%" PRIu64 "\n", report.timestamp, report.processID);
    AppendFormat(out, "Hardware Model:      %s\n", report.hardwareModel.c_str());
    AppendFormat(out, "Process:         %s [%" PRIu64 "]\n", report.processName.c_str(), report.processID);
    AppendFormat(out, "Path:            %s\n", report.processPath.c_str());
    AppendFormat(out, "Identifier:      %s\n", report.identifier.c_str());
    AppendFormat(out, "Version:         %s\n", report.version.c_str());
    AppendFormat(out, "Code Type:       %s\n", codeType);
    AppendFormat(out, "Parent Process:  ??? [%" PRIu64 "]\n", report.parentProcessID);
    out += "\n";

    char date[64] = "";
    // The flag separates a missing timestamp from the value 0: without the field the date stays
    // blank, while a stored 0 prints 1970-01-01 00:00:00 +0000.
    if (report.hasTimestamp)
    {
        const time_t seconds = static_cast<time_t>(report.timestamp);
        tm utc{};
        if (gmtime_r(&seconds, &utc) != nullptr)
            strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S +0000", &utc);
    }
    AppendFormat(out, "Date/Time:       %s\n", date);
    AppendFormat(out, "OS Version:      %s\n", report.osVersion.c_str());
    AppendFormat(out, "Report Version:  104\n");
    out += "\n";

    // The first thread flagged as crashed decides the number; 0 is also printed when none is
    // flagged.
    uint32_t crashedThread = 0;
    for (const CrashKitReport::Thread& thread : report.threads)
        if (thread.crashed)
        {
            crashedThread = thread.number;
            break;
        }
    AppendFormat(out, "Exception Type:  %s\n", report.signalName.c_str());
    AppendFormat(out, "Exception Codes: %s at 0x%016" PRIx64 "\n", report.signalCode.c_str(), report.signalAddress);
    AppendFormat(out, "Crashed Thread:  %u\n", crashedThread);
    out += "\n";

    if (report.hasManagedException)
    {
        AppendFormat(out, "Application Specific Information:\n");
        AppendFormat(out, "*** Terminating app due to uncaught exception '%s', reason: '%s'\n", report.exceptionType.c_str(), report.exceptionMessage.c_str());
        out += "\n";
        AppendFormat(out, "Last Exception Backtrace:\n");
        AppendLines(out, report.exceptionStackTrace);
        out += "\n";
    }

    for (const CrashKitReport::Thread& thread : report.threads)
    {
        AppendFormat(out, "Thread %u%s:\n", thread.number, thread.crashed ? " Crashed" : "");
        for (size_t i = 0; i < thread.instructionPointers.size(); ++i)
        {
            const uint64_t pc = thread.instructionPointers[i];
            const CrashKitReport::Image* image = ImageContaining(report, pc);
            if (image != nullptr)
                AppendFormat(out, "%-4zu%-36s0x%016" PRIx64 " 0x%" PRIx64 " + %" PRIu64 "\n", i, BaseName(image->name), pc, image->base, pc - image->base);
            else
                AppendFormat(out, "%-4zu%-36s0x%016" PRIx64 " 0x0 + 0\n", i, "???", pc);
        }
        out += "\n";
    }

    out += "Binary Images:\n";
    // Sorts pointers because the report is const; they stay valid as its image vector does not
    // change here. The stable sort keeps images with equal bases in report order.
    std::vector<const CrashKitReport::Image*> sorted;
    for (const CrashKitReport::Image& image : report.images)
        sorted.push_back(&image);
    std::stable_sort(sorted.begin(), sorted.end(), [](const CrashKitReport::Image* a, const CrashKitReport::Image* b) { return a->base < b->base; });
    for (const CrashKitReport::Image* image : sorted)
    {
        // The printed range includes its last byte: base 0x1000 with size 0x200 ends at 0x11ff.
        // Size 0 is handled apart, as subtracting 1 would put the end below the base.
        const uint64_t last = image->size > 0 ? image->base + image->size - 1 : image->base;
        AppendFormat(out, "0x%" PRIx64 " - 0x%" PRIx64 " %s %s <%s> %s\n", image->base, last, BaseName(image->name), codeType, image->uuid.c_str(), image->name.c_str());
    }
    return out;
}
