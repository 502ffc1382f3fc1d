#pragma once
// The shadowed lights of a forward loop run: which lights keep shadows, their shadow maps
// (rendered once per frame per light through the camera's ShadowMapCache, or the
// screen-space shadows of a cascaded directional light), the shadow constants and
// keywords one draw samples with, and what is given back when the run ends. Rendering
// itself is the shadow system's (ShadowRendering).

#include <cstdint>
#include <limits>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class Camera;
class ShadowMapCache;
class Texture;
struct ActiveLight;
struct ActiveLights;
struct CachedShadowMap;
struct QualitySetting;
struct ShaderPassContext;
struct ShadowCasterData;
struct ShadowCullData;
struct ShaderKeywordSet;

enum ShadowKeyword : int
{
    kKeywordShadowsDepth = 5,
    kKeywordShadowsScreen = 6,
    kKeywordShadowsCube = 7,
    kKeywordShadowsSoft = 8,
    kKeywordShadowsSplitSpheres = 9,
    kKeywordShadowsSingleCascade = 10,
};

struct ShadowedLightEntry
{
    const ActiveLight* light = nullptr;
    Texture* shadowTexture = nullptr;
    Texture* temporary = nullptr; // given back when the run ends, when marked
    bool releaseTemporary = false;
    // The texture is the light's shadows collected on the screen (1 where lit), which a
    // draw samples at its pixel, not a shadow map.
    bool screenSpace = false;
    Matrix4x4f worldToShadow = Matrix4x4f(Matrix4x4f::IdentityTag());
    Vector3f receiverMin = Vector3f(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
    Vector3f receiverMax = Vector3f(-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    const CachedShadowMap* cached = nullptr;
    ShadowCasterData* casters = nullptr;

    void GrowReceivers(const Vector3f& min, const Vector3f& max);
};

// The shadow state of one forward loop run.
struct ForwardShadows
{
    ShadowedLightEntry main;
    dynamic_array<ShadowedLightEntry> additional{kMemTempJobAlloc};
    const ShadowCullData* cullData = nullptr;
    ShadowMapCache* cache = nullptr;
    float fadeDistance = 0.0f;
    float fadeRange = 0.0f;
    int32_t shadowProjection = 1;
    bool soft = false;
    bool stereo = false;

    // The entry of the light: the main one or an additional one; null for none.
    const ShadowedLightEntry* Find(const ActiveLight* light) const;
};

// Exactly one of SHADOWS_SCREEN (screen), SHADOWS_CUBE (point light) or SHADOWS_DEPTH,
// with SHADOWS_SOFT and SHADOWS_SPLIT_SPHERES by their rules.
void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, int shadowProjection, bool screen, bool soft);
void ClearShadowKeywords(ShaderKeywordSet& keywords);

// Whether shadow edges may be soft: the build has shadows and soft shadows, the device
// does not rule soft shadows out, and the quality level has all shadows (above 1) over a
// distance above 0. Without build settings the build counts as having every kind.
bool SoftShadowsAllowed(const QualitySetting* level);
// Whether the build draws the shadows of lights other than directional ones.
bool LocalLightShadowsBuilt();

// Looks the light up in the cache; without a record, asks for its casters over the
// receiver bounds grown by 0.01.
void SetupShadowedLightEntry(ShadowedLightEntry& entry, const ActiveLight& light, const ShadowCullData* cullData, ShadowMapCache* cache);
// The main light that keeps shadows (none without a record and without casters); the
// additional entries are set up alongside.
const ActiveLight* PrepareShadowedLights(ForwardShadows& shadows, const ActiveLight* gatheredMain);
// Renders (or takes from the cache) every shadow map the run samples.
void PrepareForwardShadowMaps(ForwardShadows& shadows, Camera* camera, uint32_t flags, ShaderPassContext& passContext);
void RenderForwardShadowMap(ForwardShadows& shadows, ShadowedLightEntry& entry, ShaderPassContext& passContext);
// The constants a draw samples the light's shadows with; false without a texture.
bool SetupShadowSamplingParams(const ForwardShadows& shadows, const ActiveLight& light, Texture* shadowTexture, const Matrix4x4f& worldToShadow,
                               ShaderPassContext& passContext);

// Whether a draw of a job samples shadows.
struct ShadowDrawState
{
    ShaderPassContext* passContext = nullptr;
    const ForwardShadows* shadows = nullptr;
    bool samplingSet = false;
};
// The entry's sampling constants and keywords for one draw: SHADOWS_SCREEN for a
// directional light whose shadows were collected on the screen, else its map's keyword.
void SetupLightShadowForDraw(ShadowDrawState& state, const ActiveLight& light, const ShadowedLightEntry& entry, bool directional);
void ClearLightShadowForDraw(ShadowDrawState& state);
// Gives back the run's temporary textures and drops every entry's casters.
void ReleaseForwardShadows(ForwardShadows& shadows);

// The shadowed lights of a deferred loop run: the main light's entry and one entry per
// other on-screen light of the camera, each with its cached shadow map or, without one,
// the casters its shadow map is rendered from.
struct ShadowedLightListEntry
{
    const ActiveLight* light = nullptr;
    const CachedShadowMap* cached = nullptr;
    ShadowCasterData* casters = nullptr;
};

struct ShadowedLightList
{
    ShadowedLightListEntry main;
    dynamic_array<ShadowedLightListEntry> entries{kMemTempJobAlloc};

    ShadowedLightList() = default;
    ShadowedLightList(const ShadowedLightList&) = delete;
    ShadowedLightList& operator=(const ShadowedLightList&) = delete;
    ~ShadowedLightList() { Release(); }

    // The main light (the first light when the camera has one) and every other on-screen
    // light; nothing is looked up yet.
    void Build(const ActiveLights& lights);
    // Looks the light up in the cache; without a record, a light that has a shadowed-light
    // index gets its casters over the receiver bounds while the quality level has shadows.
    static void Fill(ShadowedLightListEntry& entry, const ActiveLight& light, const ShadowCullData* cullData, ShadowMapCache* cache, bool shadowsOn,
                     const Vector3f& receiverMin, const Vector3f& receiverMax);
    // Drops every entry's casters and empties the list.
    void Release();
};

