/*
 * Gathers events in memory, writes them to a folder of small files and reads such a folder back.
 * AddEvent collects texts and flags, Save turns them into lines of the e file, and Load rebuilds
 * the same state through ReadEvents and AddLine, so a change to the line format has to be made on
 * both sides. The id draws on one counter shared by the process. The name is settled at the first
 * Save and then kept until Load or Reset, because the path of every file derives from it. Set the
 * folder before Save and the time source before the first event, since adding an event takes the
 * id.
 */
#include "Modules/NuvroAnalytics/EventContainer.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <xxhash.h>

#include "Modules/NuvroAnalytics/AnalyticsTimeSource.h"
#include "Runtime/File/FileUtilities.h"

namespace NuvroEngine::Analytics
{
namespace
{
// Sixteen bits hold at most 65535, so the counter stays below the 100000 at which it would spill
// into the seconds part of an id. After 65535 it wraps to 0.
std::atomic<uint16_t> s_ContainerCounter{0};

// Created when missing, flagged as excluded from backup, written from its first byte.
bool WriteContainerFile(const std::string& path, const std::string& text)
{
    if (!CreateFileIfMissing(path))
        return false;
    SetFileFlags(path, 10, 10);
    File file;
    if (!file.Open(path, kFileOpenReadWrite))
        return false;
    // An empty text needs no write: creating and opening the file is already the success.
    return text.empty() || file.Write(text.size(), text.data());
}


// "(%u)" at the start of a line: blanks, an optional sign, then at least one digit.
bool ParseFlagsPrefix(const std::string& line, uint32_t& flags)
{
    // Position 0 is the "(" that AddLine has checked before calling.
    size_t position = 1;
    while (position < line.size() && (line[position] == ' ' || line[position] == '\t'))
        ++position;
    bool negative = false;
    if (position < line.size() && (line[position] == '+' || line[position] == '-'))
        negative = line[position++] == '-';
    const size_t digits = position;
    uint32_t value = 0;
    for (; position < line.size() && line[position] >= '0' && line[position] <= '9'; ++position)
        value = value * 10u + static_cast<uint32_t>(line[position] - '0');
    if (position == digits)
        return false;
    // Arithmetic is modulo 2^32, so "(-1)" gives 4294967295. Parsing ends at the first character
    // that is no digit: "(12ab)x" gives flags 12, and the caller cuts the text after the ")".
    flags = negative ? 0u - value : value;
    return true;
}
} // namespace

bool ReadContainerFile(const std::string& path, std::string& text)
{
    text.clear();
    File file;
    if (!file.Open(path, kFileOpenRead))
        return false;
    const uint64_t length = file.GetFileLength();
    if (length == 0)
        return false;
    text.resize(length);
    // A short read counts as a failure and the text is cleared, so no caller sees half a header or
    // half a number.
    if (file.Read(length, text.data()) != length)
    {
        text.clear();
        return false;
    }
    return true;
}

uint64_t EventContainer::ParseId(const std::string& name)
{
    uint64_t value = 0;
    for (char c : name)
    {
        if (c < '0' || c > '9')
            break;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so the value cannot wrap. For 18446744073709551616 the value
        // is 1844674407370955161 when the last digit 6 arrives; the limit is then
        // 1844674407370955160, and the result is 0. With a last digit of 5 the limit is one higher
        // and the number passes.
        if (value > (UINT64_MAX - digit) / 10u)
            return 0;
        value = value * 10u + digit;
    }
    return value;
}

uint32_t EventContainer::ParseSessionValue(const std::string& name)
{
    const size_t dot = name.find('.');
    if (dot == std::string::npos)
        return 0;
    uint32_t value = 0;
    // At most eight digits are read, which at four bits each just fill the 32-bit value. A
    // character that is no hex digit ends the number early: "5.1g" gives 1.
    for (size_t i = dot + 1; i < name.size() && i < dot + 9; ++i)
    {
        const char c = name[i];
        uint32_t digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<uint32_t>(c - 'A' + 10);
        else
            break;
        value = (value << 4) | digit;
    }
    return value;
}

void EventContainer::ResetCounter()
{
    s_ContainerCounter.store(0);
}

void EventContainer::SetSessionHeader(const std::string& header)
{
    // The header is kept twice: this copy goes to the s file, the record copy to the first line of
    // the e file.
    m_SessionHeader = header;
    m_RecordSessionHeader = header;
    m_HeadersChanged = true;
}

void EventContainer::SetGroupHeader(const std::string& header)
{
    m_GroupHeader = header;
    m_RecordGroupHeader = header;
    m_HeadersChanged = true;
}

void EventContainer::TakeId()
{
    // 0 stands for "no id yet". An id once taken stays, so later events change neither the
    // creation time nor the name.
    if (m_Id != 0)
        return;
    m_CreationTime = m_TimeSource != nullptr ? m_TimeSource->GetWallSeconds() : 0;
    m_Counter = s_ContainerCounter.fetch_add(1);
    // Widened to 64 bits before the product, which does not fit in 32: second 1767225600 with
    // counter 1 gives 176722560000001. Load splits it again by division and remainder.
    m_Id = static_cast<uint64_t>(m_CreationTime) * 100000u + m_Counter;
}

void EventContainer::AddEvent(const std::string& text, uint32_t flags)
{
    // The two vectors run in parallel, entry i of one belonging to entry i of the other, so they
    // must grow together. A text has to stay on one line, since ReadEvents ends an event at each
    // line end.
    m_Events.push_back(text);
    m_EventFlags.push_back(flags);
    if ((flags & 1u) != 0)
        ++m_FlushEventCount;
    TakeId();
    m_Dirty = true;
}

bool EventContainer::Save()
{
    if (m_Name.empty())
    {
        // Covers a container saved before any event has given it an id.
        TakeId();
        const std::string& header = GetSessionHeader();
        const uint32_t hash = XXH32(header.data(), header.size(), kSessionHashSeed);
        // The longest name takes 20 digits, the dot, 8 hex digits and the terminator: 30
        // characters.
        char name[48];
        std::snprintf(name, sizeof(name), "%" PRIu64 ".%08x", m_Id, hash);
        m_Name = name;
    }
    const std::string path = GetPath();
    // Leaves before any file or saved count is touched. The name is already set, so a retry uses
    // the same folder.
    if (!IsDirectoryCreated(path) && !CreateDirectory(path.c_str(), false))
        return false;

    bool headersWritten = true;
    if (m_HeadersChanged)
    {
        // Of the header, progress and count files, this is the one whose result decides whether
        // the save succeeds.
        headersWritten = WriteContainerFile(path + "/s", m_SessionHeader);
        if (!m_GroupHeader.empty())
            WriteContainerFile(path + "/g", m_GroupHeader);
    }
    // No file is written for a progress of 0; Load reads a missing one as 0.
    if (m_Progress != 0)
        WriteContainerFile(path + "/p", std::to_string(m_Progress));
    WriteContainerFile(path + "/c", std::to_string(m_Events.size()));

    // Only the lines added since the last save are appended, as long as the file is
    // still the one that save wrote; otherwise it is written whole.
    const std::string eventsPath = path + "/e";
    // The length check ties the counts in memory to the file on disk. A first save of "(s)|{}" and
    // "(2){"a":1}" leaves one event and 7 + 11 = 18 bytes; if the file still has 18 bytes at the
    // next save, writing starts at event 1, else at the header lines.
    const bool append = m_SavedEventCount != 0 && m_SavedEventCount <= m_Events.size() && GetFileLength(eventsPath) == m_SavedEventBytes;
    std::string events;
    if (!append)
    {
        if (!m_RecordSessionHeader.empty())
            events += "(s)|" + m_RecordSessionHeader + "\n";
        if (!m_RecordGroupHeader.empty())
            events += "(g)|" + m_RecordGroupHeader + "\n";
    }
    for (size_t i = append ? m_SavedEventCount : 0; i < m_Events.size(); ++i)
    {
        if (m_EventFlags[i] != 0)
            events += "(" + std::to_string(m_EventFlags[i]) + ")";
        events += m_Events[i];
        events += '\n';
    }
    bool eventsWritten = false;
    if (append)
    {
        File file;
        eventsWritten = file.Open(eventsPath, kFileOpenAppend) && (events.empty() || file.Write(events.size(), events.data()));
    }
    else
        eventsWritten = WriteContainerFile(eventsPath, events);
    // A write that fails is reported, so that the container stays dirty and is written
    // again whole rather than counted as saved.
    if (eventsWritten)
    {
        // Must match the file's length exactly, or the next save writes the whole file again. An
        // append adds to the old length, a whole write starts from 0.
        m_SavedEventBytes = (append ? m_SavedEventBytes : 0) + events.size();
        m_SavedEventCount = m_Events.size();
    }
    else
        m_SavedEventCount = 0;
    // A batch without events does not count as written, so Save returns false for it and both
    // change flags stay set.
    eventsWritten = eventsWritten && !m_Events.empty();

    if (!headersWritten || !eventsWritten)
        return false;
    m_Dirty = false;
    m_HeadersChanged = false;
    return true;
}

void EventContainer::AddLine(const std::string& line)
{
    if (line.empty())
        return;
    // The header lines are tested first: "s" is no number, so the flags branch below would let
    // them through as events.
    if (line.compare(0, 4, "(s)|") == 0)
    {
        m_RecordSessionHeader = line.substr(4);
        return;
    }
    if (line.compare(0, 4, "(g)|") == 0)
    {
        m_RecordGroupHeader = line.substr(4);
        return;
    }
    uint32_t flags = 0;
    const size_t close = line.find(')');
    // The text begins after the first ")", so "(12)abc)def" gives flags 12 and "abc)def". When one
    // of the tests fails, the whole line is an event with flags 0.
    if (line[0] == '(' && close != std::string::npos && ParseFlagsPrefix(line, flags))
    {
        m_Events.push_back(line.substr(close + 1));
        m_EventFlags.push_back(flags);
        if ((flags & 1u) != 0)
            ++m_FlushEventCount;
        return;
    }
    m_Events.push_back(line);
    m_EventFlags.push_back(0);
}

bool EventContainer::ReadEvents(const std::string& path, char* buffer, size_t bufferSize)
{
    // Cleared before the file is opened, so a failed read leaves nothing of an earlier batch
    // behind.
    m_RecordSessionHeader.clear();
    m_RecordGroupHeader.clear();
    m_Events.clear();
    m_EventFlags.clear();
    m_FlushEventCount = 0;
    File file;
    if (!file.Open(path, kFileOpenRead))
        return false;
    const uint64_t size = file.GetFileLength();
    if (size == 0 || buffer == nullptr || bufferSize == 0)
        return false;
    // Holds the part of a line that previous reads brought in, so a line may be longer than the
    // buffer.
    std::string pending;
    uint64_t consumed = 0;
    while (consumed < size)
    {
        const uint64_t wanted = std::min<uint64_t>(bufferSize, size - consumed);
        const uint64_t read = file.Read(wanted, buffer);
        // Stops when the file yields less than its stated length; without this the loop would
        // never end. Lines parsed so far stay in the container.
        if (read == 0)
            return false;
        consumed += read;
        size_t start = 0;
        for (size_t i = 0; i < read; ++i)
        {
            if (buffer[i] != '\n')
                continue;
            pending.append(buffer + start, i - start);
            AddLine(pending);
            pending.clear();
            start = i + 1;
        }
        pending.append(buffer + start, read - start);
    }
    // What follows the last line end is an unfinished write: dropped.
    return true;
}

bool EventContainer::Load(const std::string& folder, const std::string& name, char* buffer, size_t bufferSize)
{
    // With no saved count, the first save after a load writes the events file whole.
    m_SavedEventCount = 0;
    m_SavedEventBytes = 0;
    m_Folder = folder;
    m_Name = name;
    m_Id = ParseId(name);
    m_CreationTime = static_cast<uint32_t>(m_Id / 100000u);
    m_Counter = static_cast<uint16_t>(m_Id % 100000u);
    const std::string path = GetPath();
    const bool eventsRead = ReadEvents(path + "/e", buffer, bufferSize);
    // Either file is enough for the load to succeed. Without s, GetSessionHeader falls back to the
    // copy from the e file.
    const bool sessionRead = ReadContainerFile(path + "/s", m_SessionHeader);
    ReadContainerFile(path + "/g", m_GroupHeader);
    std::string progress;
    m_Progress = ReadContainerFile(path + "/p", progress) ? ParseId(progress) : 0;
    if (!eventsRead && !sessionRead)
        return false;
    m_Dirty = false;
    m_HeadersChanged = false;
    return true;
}

// Makes the object ready for another batch; the folder, the owner and the time source are kept.
void EventContainer::Reset()
{
    m_Name.clear();
    m_GroupHeader.clear();
    m_SessionHeader.clear();
    m_RecordSessionHeader.clear();
    m_RecordGroupHeader.clear();
    m_Events.clear();
    m_EventFlags.clear();
    m_FlushEventCount = 0;
    m_Dirty = false;
    m_HeadersChanged = false;
    m_InUse = false;
    m_Kept = false;
    m_Id = 0;
    m_CreationTime = 0;
    m_Counter = 0;
    m_Progress = 0;
    m_SavedEventCount = 0;
    m_SavedEventBytes = 0;
}

bool EventContainer::WriteProgress()
{
    // Without a name there is no folder to write to. Writing p alone records progress without
    // going through the events again.
    if (m_Name.empty())
        return false;
    return WriteContainerFile(GetPath() + "/p", std::to_string(m_Progress));
}

void EventContainer::MarkDeliveredAndDelete()
{
    // With an empty name GetPath() would be the archive folder itself, and the deletion below
    // would take every batch in it.
    if (m_Name.empty() || m_Folder.empty())
        return;
    const std::string path = GetPath();
    // The marker comes before the deletion, so a folder left half deleted can still be recognized
    // as done and is not sent again.
    CreateFileIfMissing(path + "/d");
    DeleteFileOrDirectory(path, true);
}
} // namespace NuvroEngine::Analytics
