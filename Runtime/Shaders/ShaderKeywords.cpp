/*
 * Keeps a process-wide map from keyword name to index behind a spin lock, and builds the bit-set
 * and text conversions on top of it. Text becomes a set by resolving each word through GetOrCreate
 * and setting its bit; a set becomes text by walking the bits, asking GetName for each one and
 * joining the sorted names. Create must run before names are resolved, and Destroy ends the life
 * of every name pointer handed out. Entries are not removed one by one, which is why the map's
 * size can serve as the next free index.
 */
#include "Runtime/Shaders/ShaderKeywords.h"

#include <algorithm>
#include <map>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/STLAllocator.h"
#include "Runtime/Utilities/StringUtilities.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/XXHash.h"

// The position in this table is the keyword's index, because Create registers the names in this
// order into an empty map. Inserting or reordering entries shifts the indices of the built-ins
// that follow.
const char* const kBuiltinShaderKeywordNames[kBuiltinShaderKeywordCount] = {
    "SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE", "SHADOWS_DEPTH", "SHADOWS_SCREEN",
    "SHADOWS_CUBE", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE", "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED", "DYNAMICLIGHTMAP_ON", "LIGHTMAP_SHADOW_MIXING", "SHADOWS_SHADOWMASK", "LIGHTPROBE_SH",
    "FOG_LINEAR", "FOG_EXP", "FOG_EXP2", "_EMISSION", "VERTEXLIGHT_ON", "SOFTPARTICLES_ON", "NUVRO_HDR_ON",
    "LOD_FADE_CROSSFADE", "INSTANCING_ON", "PROCEDURAL_INSTANCING_ON", "NUVRO_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA", "STEREO_INSTANCING_ON", "STEREO_MULTIVIEW_ON", "STEREO_CUBEMAP_RENDER_ON",
    "EDITOR_VISUALIZATION",
};

namespace
{
struct KeywordRegistry
{
    // The keys are heap copies owned by the registry and ordered by their characters, so a
    // caller's own pointer finds the stored copy. Destroy has to free them, since the map itself
    // only drops the pointers.
    std::map<const char*, int, CStringLess, stl_allocator<std::pair<const char* const, int>, kMemShaderId> > names;
};

KeywordRegistry* s_Registry = nullptr;
// Free from program start, before any registry exists.
SpinLock s_RegistryLock;

// Walks the map without locking, so the caller must hold at least the read lock.
void ReportOverflow(const char* name)
{
    core::string text = FormatString(
        "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\n"
        "You will have to delete some shaders or make them use less keywords.\n"
        "Keywords used in project now:",
        int(kMaxShaderKeywords), name);
    for (const auto& entry : s_Registry->names)
    {
        text += ' ';
        text += entry.first;
    }
    LogMessageOnce(text.c_str(), 0x100, 0);
}

// Compares the shared prefix first and lets the shorter string win a tie, so "FOG_EXP" comes
// before "FOG_EXP2". The order does not depend on locale: capitals sort before '_', and '_' before
// small letters.
bool ByteLess(const core::string& a, const core::string& b)
{
    size_t common = std::min(a.size(), b.size());
    int order = std::memcmp(a.data(), b.data(), common);
    if (order != 0)
        return order < 0;
    return a.size() < b.size();
}
}

namespace ShaderKeywordRegistry
{
void Create()
{
    Assert(s_Registry == nullptr);
    // The pointer must be set before the loop, because GetOrCreate works on s_Registry.
    s_Registry = NuvroNew<KeywordRegistry>(kMemShader);
    for (const char* name : kBuiltinShaderKeywordNames)
        GetOrCreate(name);
}

void Destroy()
{
    if (s_Registry == nullptr)
        return;
    // The keys dangle after this loop, so nothing may look up a name between here and the deletion
    // of the map.
    for (const auto& entry : s_Registry->names)
        FreeLabeled(const_cast<char*>(entry.first), kMemShader);
    NuvroDelete(s_Registry, kMemShader);
    s_Registry = nullptr;
}

bool IsCreated()
{
    return s_Registry != nullptr;
}

int GetOrCreate(const char* name)
{
    AssertMsg(s_Registry != nullptr, "The shader keyword registry is used before it was created");
    if (s_Registry == nullptr)
        return kInvalidShaderKeyword;
    // Known names need only the shared lock, so threads resolving existing keywords do not exclude
    // each other.
    s_RegistryLock.ReadLock();
    auto found = s_Registry->names.find(name);
    if (found != s_Registry->names.end())
    {
        int index = found->second;
        s_RegistryLock.ReadUnlock();
        return index;
    }
    if (s_Registry->names.size() < kMaxShaderKeywords)
    {
        // The read lock is released before the write lock is taken, and the string is copied with
        // neither held. Another thread can register the same name or fill the registry in that
        // gap, so both checks are repeated below.
        s_RegistryLock.ReadUnlock();
        char* copy = DuplicateStringLabeled(name, kMemShader, __FILE__, __LINE__);
        s_RegistryLock.Lock();
        auto again = s_Registry->names.find(copy);
        if (again != s_Registry->names.end())
        {
            int index = again->second;
            s_RegistryLock.Unlock();
            FreeLabeled(copy, kMemShader);
            return index;
        }
        if (s_Registry->names.size() < kMaxShaderKeywords)
        {
            // The size before insertion is the new index: with 33 names present the next one gets
            // 33. Reading it and inserting under one write lock keeps the indices dense and
            // unique.
            int index = int(s_Registry->names.size());
            s_Registry->names.emplace(copy, index);
            s_RegistryLock.Unlock();
            return index;
        }
        s_RegistryLock.Unlock();
        FreeLabeled(copy, kMemShader);
        // The report walks the map, and the unlock after it is shared with the path that found the
        // registry full at once, so both must arrive holding the read lock.
        s_RegistryLock.ReadLock();
    }
    ReportOverflow(name);
    s_RegistryLock.ReadUnlock();
    return kInvalidShaderKeyword;
}

const char* GetName(int index)
{
    if (s_Registry == nullptr)
        return "";
    SpinLock::ReadAutoLock lock(s_RegistryLock);
    // The map is ordered by name, so going from index to name is a linear search. The pointer
    // stays usable after the lock is released because entries are freed only in Destroy.
    for (const auto& entry : s_Registry->names)
    {
        if (entry.second == index)
            return entry.first;
    }
    return "";
}

int GetCount()
{
    if (s_Registry == nullptr)
        return 0;
    SpinLock::ReadAutoLock lock(s_RegistryLock);
    return int(s_Registry->names.size());
}
}

void ShaderKeywordSet::Enable(int index)
{
    Assert(index >= 0 && index < kMaxShaderKeywords);
    // The upper bits of the index choose the word and the low six the bit: index 200 is word 3,
    // bit 8. The 64-bit one is needed because shifting a plain int by up to 63 is undefined.
    words[index >> 6] |= uint64_t(1) << (index & 63);
}

void ShaderKeywordSet::Disable(int index)
{
    Assert(index >= 0 && index < kMaxShaderKeywords);
    words[index >> 6] &= ~(uint64_t(1) << (index & 63));
}

bool ShaderKeywordSet::IsEnabled(int index) const
{
    Assert(index >= 0 && index < kMaxShaderKeywords);
    return (words[index >> 6] >> (index & 63)) & 1;
}

int ShaderKeywordSet::CountEnabled() const
{
    return __builtin_popcountll(words[0]) + __builtin_popcountll(words[1]) + __builtin_popcountll(words[2]) +
           __builtin_popcountll(words[3]);
}

void ShaderKeywordSet::FromString(const char* text, ShaderKeywordSet& set)
{
    set.Reset();
    size_t length = std::strlen(text);
    // Each word is copied out as a zero-terminated name; short texts stay on the stack.
    enum { kStackBufferSize = 1999 };
    char stackBuffer[kStackBufferSize];
    char* buffer = length < kStackBufferSize ? stackBuffer
                                             : static_cast<char*>(AllocateLabeled(length + 1, kMemTempAlloc, 16, __FILE__, __LINE__));
    size_t start = 0;
    // Start may equal length, after a trailing space or for empty text; the word is then empty and
    // skipped. For "A  B" the ends are 1, 2 and 4, giving "A", an empty word and "B".
    while (start <= length)
    {
        const char* space = static_cast<const char*>(std::memchr(text + start, ' ', length - start));
        size_t end = space != nullptr ? size_t(space - text) : length;
        if (end > start)
        {
            std::memcpy(buffer, text + start, end - start);
            buffer[end - start] = '\0';
            int index = ShaderKeywordRegistry::GetOrCreate(buffer);
            if (index != kInvalidShaderKeyword)
                set.Enable(index);
        }
        start = end + 1;
    }
    if (buffer != stackBuffer)
        FreeLabeled(buffer, kMemTempAlloc);
}

void ShaderKeywordSet::GetSortedNames(const ShaderKeywordSet& set, dynamic_array<core::string>& names)
{
    names.clear();
    names.reserve(set.CountEnabled());
    for (int index = 0; index < kMaxShaderKeywords; ++index)
    {
        // An enabled bit without a registered name adds an empty string, which sorts to the front.
        if (set.IsEnabled(index))
            names.push_back(core::string(ShaderKeywordRegistry::GetName(index)));
    }
    std::sort(names.begin(), names.end(), ByteLess);
}

void ShaderKeywordSet::ToString(const ShaderKeywordSet& set, core::string& text)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    GetSortedNames(set, names);
    JoinKeywordNames(names, text);
}

uint32_t HashShaderKeywordSet(const ShaderKeywordSet& set)
{
    return ComputeXXHash32(set.words, sizeof(set.words), 0x8f37154b);
}

void JoinKeywordNames(const dynamic_array<core::string>& names, core::string& text)
{
    size_t length = 0;
    for (const core::string& name : names)
        length += name.size();
    // The guard keeps the unsigned subtraction from wrapping round for an empty list.
    if (!names.empty())
        length += names.size() - 1;
    text.clear();
    text.reserve(length);
    for (const core::string& name : names)
    {
        // Testing the text rather than the position means empty names at the front add no
        // separator.
        if (!text.empty())
            text += ' ';
        text += name;
    }
}

void SortAndJoinKeywordNames(const dynamic_array<core::string>& names, core::string& text)
{
    dynamic_array<core::string> sorted(names, kMemTempAlloc);
    std::sort(sorted.begin(), sorted.end(), ByteLess);
    JoinKeywordNames(sorted, text);
}
