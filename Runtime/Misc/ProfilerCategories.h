#pragma once
// The built-in profiler categories (names and colours by which timing samples are
// grouped) and profiler markers, named timing points that engine code declares as
// process-wide objects. No profiler manager exists in this player: markers are chained
// into one list and keep the id -1.

#include <cstdint>

struct ProfilerCategoryColor
{
    uint8_t r, g, b, a;
};

struct ProfilerCategoryRecord
{
    const char* name;
    // Red, green, blue, alpha from the most significant byte down.
    uint32_t packedColor;
    ProfilerCategoryColor color;
};

inline constexpr int kProfilerCategoryCount = 29;

namespace ProfilerCategory
{
// Valid indexes are 0 to kProfilerCategoryCount - 1.
const char* GetName(int index);
ProfilerCategoryColor GetColor(int index);
const ProfilerCategoryRecord& GetRecord(int index);
} // namespace ProfilerCategory

class ProfilerManager;
// There is none in this player.
ProfilerManager* GetProfilerManager();

class ProfilerMarker
{
public:
    // The name is not copied: it must live as long as the marker.
    ProfilerMarker(uint16_t category, const char* name, uint16_t flags);
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    int32_t GetID() const { return m_ID; }
    uint16_t GetFlags() const { return m_Flags; }
    uint16_t GetCategory() const { return m_Category; }
    const char* GetName() const { return m_Name; }
    const ProfilerMarker* GetNext() const { return m_Next; }

    // The most recently constructed marker; each links to the one built before it.
    static const ProfilerMarker* GetListHead();

private:
    int32_t m_ID;
    uint16_t m_Flags;
    uint16_t m_Category;
    const char* m_Name;
    const ProfilerMarker* m_Next;
};
