/*
 * Keeps a registry that turns shader tag words into small integer ids and back, and maps a tag
 * map's light mode to a pass type. Id requests funnel into one lookup-or-insert routine over a map
 * guarded by a reader-writer spin lock. Creation seeds the map in a set order, then caches the ids
 * of the pass-type words in an array that the pass-type lookups read without the lock. Creation
 * and cleanup take no lock around the map pointer, so neither may overlap other calls.
 */
#include "Runtime/Shaders/ShaderTags.h"

#include <cstring>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/STLAllocator.h"
#include "Runtime/Utilities/StringUtilities.h"

namespace
{
// The keys are pointers, so without this comparator the map would order words by address and equal
// text would not match.
struct WordLess
{
    bool operator()(const char* a, const char* b) const { return StrICmp(a, b) < 0; }
};

typedef std::map<const char*, int32_t, WordLess, stl_allocator<std::pair<const char* const, int32_t>, kMemShaderId> > TagMap;
TagMap* s_Tags = nullptr;
SpinLock s_TagLock;
ShaderTagID s_PassTypeTags[kPassTypeCount];

// Position is id: these are registered first into an empty map, so reordering or inserting here
// shifts ids 0 to 17 away from the header's enum.
const char* const kFixedTagWords[] = {
    "<invalid>", "LIGHTMODE", "SHADOWCASTER", "SHADOWCOLLECTOR", "Vertex", "VertexLM", "VertexLMRGBM", "true", "QUEUE",
    "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT", "PASSFLAGS", "RenderType",
    "DisableBatching", "LodFading", "RenderPipeline",
};
// Indexed by pass type, not by id. Five of these words already exist among the fixed ones,
// ignoring case, so only ten new ids, 18 to 27, are used.
const char* const kPassTypeWords[kPassTypeCount] = {
    "ALWAYS", "VERTEX", "VERTEXLM", "VERTEXLMRGBM", "FORWARDBASE", "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",
    "SHADOWCASTER", "SHADOWCOLLECTOR", "DEFERRED", "META", "MOTIONVECTORS", "NEVEREXECUTED", "SRPDEFAULTUNLIT",
};

// Looks up under the shared lock, allocates with no lock held, then searches again under the
// exclusive lock, since another thread may have added the word in between.
int32_t Register(const char* word)
{
    AssertMsg(s_Tags != nullptr, "The shader tag registry is used before it was created");
    if (s_Tags == nullptr)
        return 0;
    {
        SpinLock::ReadAutoLock lock(s_TagLock);
        auto found = s_Tags->find(word);
        if (found != s_Tags->end())
            return found->second;
    }
    size_t length = std::strlen(word);
    char* copy = static_cast<char*>(AllocateLabeled(length + 1, kMemShader, 16, __FILE__, __LINE__));
    std::memcpy(copy, word, length + 1);
    SpinLock::AutoLock lock(s_TagLock);
    auto found = s_Tags->find(copy);
    if (found != s_Tags->end())
    {
        FreeLabeled(copy, kMemShader);
        return found->second;
    }
    // The size before insertion is the next id; entries are not removed singly, so ids stay dense
    // and unique.
    int32_t id = int32_t(s_Tags->size());
    s_Tags->emplace(copy, id);
    return id;
}
}

namespace ShaderTag
{
void InitializeRegistry()
{
    if (s_Tags != nullptr)
        return;
    s_Tags = NuvroNew<TagMap>(kMemShader);
    // Registered directly: the empty-word shortcut of GetTagID does not apply to "<invalid>".
    for (const char* word : kFixedTagWords)
        Register(word);
    for (int passType = 0; passType < kPassTypeCount; ++passType)
        s_PassTypeTags[passType] = ShaderTagID{Register(kPassTypeWords[passType])};
}

void CleanupRegistry()
{
    if (s_Tags == nullptr)
        return;
    // The map holds bare pointers to the copied words, so they are freed here before the map
    // itself goes.
    for (const auto& entry : *s_Tags)
        FreeLabeled(const_cast<char*>(entry.first), kMemShader);
    NuvroDelete(s_Tags, kMemShader);
    s_Tags = nullptr;
    for (ShaderTagID& tag : s_PassTypeTags)
        tag = ShaderTagID();
}

bool IsRegistryCreated()
{
    return s_Tags != nullptr;
}

ShaderTagID GetTagID(const char* word)
{
    if (word == nullptr || word[0] == '\0')
        return ShaderTagID{0};
    return ShaderTagID{Register(word)};
}

core::string GetTagName(ShaderTagID id)
{
    // Id 0 is answered before the search, which would otherwise find "<invalid>".
    if (id.id == 0 || s_Tags == nullptr)
        return id.id == 0 ? core::string() : core::string("<unknown tag>");
    SpinLock::ReadAutoLock lock(s_TagLock);
    // The map is sorted by word, so finding an id means a linear scan.
    for (const auto& entry : *s_Tags)
    {
        if (entry.second == id.id)
            return core::string(entry.first);
    }
    return core::string("<unknown tag>");
}

ShaderTagID GetPassTypeTag(int passType)
{
    return passType >= 0 && passType < kPassTypeCount ? s_PassTypeTags[passType] : ShaderTagID();
}
}

int GetPassTypeFromTags(int defaultType, const SerializedTagMap& tags)
{
    auto found = tags.m_Tags.find(ShaderTagID{kShaderTagLightMode});
    if (found == tags.m_Tags.end())
        return defaultType;
    // The index of the matching entry is the result: a value of "FORWARDBASE" has id 19, which
    // sits at index 4.
    for (int passType = 0; passType < kPassTypeCount; ++passType)
    {
        if (s_PassTypeTags[passType] == found->second)
            return passType;
    }
    return kPassTypeNeverExecuted;
}
