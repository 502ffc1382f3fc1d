#pragma once
// Shader tag words ("LIGHTMODE", "FORWARDBASE", "RenderType" ...) as 32-bit ids. Words
// compare ASCII case-insensitively and keep the case of their first registration; ids
// are given in registration order, so the fixed words registered at start-up have fixed
// ids (the pass-type words among them).

#include <cstdint>
#include <map>

#include "Runtime/Utilities/CoreString.h"

struct ShaderTagID
{
    int32_t id = 0;

    bool operator==(const ShaderTagID& other) const { return id == other.id; }
    bool operator!=(const ShaderTagID& other) const { return id != other.id; }
    bool operator<(const ShaderTagID& other) const { return id < other.id; }
};

// The ids of the fixed words, in their registration order.
enum
{
    kShaderTagInvalid = 0,
    kShaderTagLightMode = 1,
    kShaderTagShadowCaster = 2,
    kShaderTagShadowCollector = 3,
    kShaderTagVertex = 4,
    kShaderTagVertexLM = 5,
    kShaderTagVertexLMRGBM = 6,
    kShaderTagTrue = 7,
    kShaderTagQueue = 8,
    kShaderTagRequireOptions = 9,
    kShaderTagForceNoShadowCasting = 10,
    kShaderTagIgnoreProjector = 11,
    kShaderTagShadowSupport = 12,
    kShaderTagPassFlags = 13,
    kShaderTagRenderType = 14,
    kShaderTagDisableBatching = 15,
    kShaderTagLodFading = 16,
    kShaderTagRenderPipeline = 17,
    // The first id a word outside the fixed and pass-type words gets.
    kShaderTagFirstFree = 28,
};

enum
{
    kPassTypeCount = 15,
    kPassTypeNeverExecuted = 13,
};

namespace ShaderTag
{
void InitializeRegistry();
void CleanupRegistry();
bool IsRegistryCreated();
// 0 for the empty word (nothing registered); a new word is registered.
ShaderTagID GetTagID(const char* word);
// Empty for 0, "<unknown tag>" for an id no word has.
core::string GetTagName(ShaderTagID id);
// The tag id of the light-mode value of each pass type.
ShaderTagID GetPassTypeTag(int passType);
}

// A pass's or shader's tags: tag-name id to tag-value id.
struct SerializedTagMap
{
    std::map<ShaderTagID, ShaderTagID> m_Tags;
};

// The pass type of the map's "LIGHTMODE" value; defaultType without one; 13
// ("NEVEREXECUTED") for a value outside the pass-type words.
int GetPassTypeFromTags(int defaultType, const SerializedTagMap& tags);
