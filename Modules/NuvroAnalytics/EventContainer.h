#pragma once
// A batch of analytics events of one session header and one group header, saved as a
// folder under the archive folder until it is delivered. The folder's name is
// "<id>.<hash>": id = creation second * 100000 + a counter shared by all containers,
// hash = eight hex digits of the session header's hash. Its files:
//   s  the session header          g  the group header (only when not empty)
//   p  events already delivered    c  the event count (written, never read)
//   e  the events, one a line: "(s)|<session header>", "(g)|<group header>", then each
//      event as "(<flags>)<text>" when its flags are not 0, else "<text>"
//   d  empty: delivered or dropped; a folder holding it is deleted unsent
// Between two saves a container's files only grow, so they are rewritten in place, and
// the events file only gets the lines of the events added since the last save.

#include <cstdint>
#include <string>
#include <vector>

namespace NuvroEngine::Analytics
{
class AnalyticsTimeSource;

class EventContainer
{
public:
    static constexpr uint32_t kSessionHashSeed = 0x8f37154bu;

    void SetFolder(const std::string& folder) { m_Folder = folder; }
    void SetOwner(void* owner) { m_Owner = owner; }
    void SetTimeSource(AnalyticsTimeSource* timeSource) { m_TimeSource = timeSource; }

    // Takes an id from the wall clock and the shared counter when it has none.
    void TakeId();
    // Appends an event and takes an id when it has none; the container becomes dirty.
    void AddEvent(const std::string& text, uint32_t flags);
    // Names the container when it has no name and writes its files; false when the
    // folder cannot be made or neither the headers nor the events were written.
    bool Save();
    bool Load(const std::string& folder, const std::string& name, char* buffer, size_t bufferSize);
    void Reset();
    bool WriteProgress();
    // Creates the empty "d" file, then deletes the folder with its files.
    void MarkDeliveredAndDelete();

    // The header when set, else the copy the events file carries.
    const std::string& GetSessionHeader() const { return m_SessionHeader.empty() ? m_RecordSessionHeader : m_SessionHeader; }
    const std::string& GetGroupHeader() const { return m_GroupHeader.empty() ? m_RecordGroupHeader : m_GroupHeader; }
    void SetSessionHeader(const std::string& header);
    void SetGroupHeader(const std::string& header);

    const std::string& GetName() const { return m_Name; }
    std::string GetPath() const { return m_Folder + "/" + m_Name; }
    const std::vector<std::string>& GetEvents() const { return m_Events; }
    const std::vector<uint32_t>& GetEventFlags() const { return m_EventFlags; }
    size_t GetEventCount() const { return m_Events.size(); }
    uint64_t GetId() const { return m_Id; }
    uint32_t GetCreationTime() const { return m_CreationTime; }
    uint64_t GetProgress() const { return m_Progress; }
    void SetProgress(uint64_t progress) { m_Progress = progress; }
    bool IsInUse() const { return m_InUse; }
    void SetInUse(bool inUse) { m_InUse = inUse; }
    bool IsKept() const { return m_Kept; }
    void SetKept(bool kept) { m_Kept = kept; }
    bool IsDirty() const { return m_Dirty; }
    void* GetOwner() const { return m_Owner; }

    // The leading unsigned decimal number of a name; 0 when there is none or it does
    // not fit in 64 bits.
    static uint64_t ParseId(const std::string& name);
    // The eight hex digits after the "." of a name, as a number; 0 without them.
    static uint32_t ParseSessionValue(const std::string& name);
    // Resets the counter shared by all containers (tests).
    static void ResetCounter();

private:
    bool ReadEvents(const std::string& path, char* buffer, size_t bufferSize);
    void AddLine(const std::string& line);

    std::string m_Folder;
    std::string m_Name;
    void* m_Owner = nullptr;
    AnalyticsTimeSource* m_TimeSource = nullptr;
    std::string m_GroupHeader;
    std::string m_SessionHeader;
    std::string m_RecordSessionHeader;
    std::string m_RecordGroupHeader;
    std::vector<std::string> m_Events;
    std::vector<uint32_t> m_EventFlags;
    uint32_t m_FlushEventCount = 0;
    bool m_InUse = false;
    bool m_Dirty = false;
    bool m_HeadersChanged = false;
    bool m_Kept = false;
    uint64_t m_Id = 0;
    uint32_t m_CreationTime = 0;
    uint16_t m_Counter = 0;
    uint64_t m_Progress = 0;
    // What the events file already holds, so that a later save appends only the events
    // added since: saving after every event stays linear in their number.
    size_t m_SavedEventCount = 0;
    uint64_t m_SavedEventBytes = 0;
};
// The whole file; false when it is missing, empty or cannot be read (the text then empty).
bool ReadContainerFile(const std::string& path, std::string& text);
} // namespace NuvroEngine::Analytics
