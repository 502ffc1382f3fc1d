/*
 * Holds a constant table of category names and colours, looked up by index, and chains each
 * profiler marker into one list as it is constructed.
 */
#include "Runtime/Misc/ProfilerCategories.h"

namespace
{
// Packs Render's 123, 158, 5, 255 into 0x7B9E05FF. The casts come before the shifts because a
// uint8_t would be promoted to a signed int, which a value of 128 or more would overflow when
// shifted by 24.
constexpr ProfilerCategoryRecord Row(const char* name, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    return {name, (uint32_t(r) << 24) | (uint32_t(g) << 16) | (uint32_t(b) << 8) | uint32_t(a), {r, g, b, a}};
}

// A row's position is its category index, from 0 for Render to 28 for Input, so inserting a row
// renumbers those after it.
constexpr ProfilerCategoryRecord kCategories[kProfilerCategoryCount] = {
    Row("Render", 123, 158, 5, 255),        Row("Scripts", 52, 136, 167, 255),    Row("Managed Jobs", 52, 136, 167, 255),
    Row("Velkor Jobs", 52, 136, 167, 255),  Row("GUI", 122, 123, 30, 255),        Row("Physics", 204, 112, 0, 255),
    Row("Animation", 90, 178, 188, 255),    Row("AI", 122, 123, 30, 255),         Row("Audio", 80, 160, 93, 255),
    Row("Video", 122, 123, 30, 255),        Row("Particles", 122, 123, 30, 255),  Row("Gi", 136, 40, 7, 255),
    Row("Network", 122, 123, 30, 255),      Row("Loading", 122, 123, 30, 255),    Row("Other", 122, 123, 30, 255),
    Row("GC", 114, 104, 12, 255),           Row("VSync", 197, 162, 6, 255),       Row("Overhead", 122, 123, 30, 255),
    Row("PlayerLoop", 122, 123, 30, 255),   Row("Director", 122, 123, 30, 255),   Row("VR", 122, 123, 30, 255),
    Row("NativeMem", 178, 25, 76, 255),     Row("Internal", 100, 100, 100, 191),  Row("FileIO", 122, 123, 30, 255),
    Row("UI Layout", 97, 73, 133, 255),     Row("UI Render", 97, 73, 133, 255),   Row("VFX", 122, 123, 30, 255),
    Row("Build Interface", 78, 201, 176, 255), Row("Input", 78, 201, 240, 255),
};

// Markers are built by static initialisers, one after another on one thread.
const ProfilerMarker* s_MarkerListHead = nullptr;
} // namespace

namespace ProfilerCategory
{
// The index is not checked here or in the two functions below.
const ProfilerCategoryRecord& GetRecord(int index)
{
    return kCategories[index];
}

const char* GetName(int index)
{
    return kCategories[index].name;
}

ProfilerCategoryColor GetColor(int index)
{
    return kCategories[index].color;
}
} // namespace ProfilerCategory

ProfilerManager* GetProfilerManager()
{
    return nullptr;
}

// Puts the marker at the front: after A and then B, the head is B, which links to A. The old head
// must be read into m_Next before the body replaces it. Nothing unlinks a marker, so it must
// outlive any walk of the list.
ProfilerMarker::ProfilerMarker(uint16_t category, const char* name, uint16_t flags)
    : m_ID(-1), m_Flags(flags), m_Category(category), m_Name(name), m_Next(s_MarkerListHead)
{
    s_MarkerListHead = this;
    // A manager would register the marker here and give it its id; there is none.
    (void)GetProfilerManager();
}

// Null until the first marker is constructed.
const ProfilerMarker* ProfilerMarker::GetListHead()
{
    return s_MarkerListHead;
}
