// Lights and sky as the kit gets them. Every light is known to the kit under a key that
// hashes all its GI-relevant settings, so any change shows up as one key leaving and
// another arriving; the sky is sent again only when its hash changes.

#include <cmath>
#include <cstring>
#include <vector>

#include "Platform/GIKit/GIKitBase.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeServices.h"
#include "Runtime/GI/Enlighten/GIEnvironment.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Math/Color.h"

namespace
{
constexpr double kSpotPi = 3.14159265358979323846;
}

// The two service flags go into the base hash along with the light, so switching either of them
// project-wide can re-key lights whose own settings did not change. UpdateLights then sees such
// lights as removed and added again.
Hash128 EnlightenRuntimeManager::ComputeLightKey(const SharedLightData& light)
{
    Hash128 hash = ComputeLightHash(light, m_Services.GetLightsUseLinearIntensity(), m_Services.GetLightsUseColorTemperature());
    // An unbaked spot light gets 4 and a baked one its lightmapBakeType. A rectangle or disc light
    // gets 2 whatever its baking output says, because that test comes first.
    int32_t bakeType = 4;
    if (light.type == kLightRectangle || light.type == kLightDisc)
        bakeType = 2;
    else if (light.bakingOutput.isBaked != 0)
        bakeType = light.bakingOutput.lightmapBakeType;
    const Hash128 pair = HashIntPair(bakeType, light.bakingOutput.mixedLightingMode);
    hash.Append(&pair, 16);
    return hash;
}

// Fields that do not apply to the light's type keep the record's zero defaults: direction for
// point lights, both cone angles for everything but spots.
GILightRecord200 EnlightenRuntimeManager::MakeGILightRecord(const SharedLightData& light)
{
    GILightRecord200 record;
    record.key = ComputeLightKey(light);
    record.lightInstanceID = light.instanceID;
    record.type = light.type;
    const Vector3f position = light.GetPosition();
    record.position[0] = position.x;
    record.position[1] = position.y;
    record.position[2] = position.z;
    if (light.type != kLightPoint)
    {
        const Vector3f direction = light.GetDirection();
        record.direction[0] = direction.x;
        record.direction[1] = direction.y;
        record.direction[2] = direction.z;
    }
    const float bounce = light.bounceIntensity;
    // With linear intensity, finalColor is scaled by the bounce alone. Otherwise intensity, colour
    // and bounce are multiplied first and the product is converted: intensity 2, red 0.5 and
    // bounce 1 give GammaToLinearSpace(1.0). Converting before multiplying would give another
    // result. Alpha is never converted.
    if (m_Services.GetLightsUseLinearIntensity())
    {
        const float final[4] = {light.finalColor.r, light.finalColor.g, light.finalColor.b, light.finalColor.a};
        for (int c = 0; c < 4; ++c)
            record.colour[c] = final[c] * bounce;
    }
    else
    {
        const float intensity = light.settings.intensity;
        const ColorRGBAf& colour = light.settings.color;
        record.colour[0] = GammaToLinearSpace(intensity * colour.r * bounce);
        record.colour[1] = GammaToLinearSpace(intensity * colour.g * bounce);
        record.colour[2] = GammaToLinearSpace(intensity * colour.b * bounce);
        record.colour[3] = intensity * colour.a * bounce;
    }
    record.range = light.GetRange();
    if (light.type == kLightSpot)
    {
        const float angle = light.spotAngle;
        // Degrees to radians for the full cone: 90 becomes about 1.571. The inner cone scales the
        // tangent of the half angle, not the angle itself, so 90 degrees gives 2 * atan(0.71875),
        // about 1.246 radians or 71.4 degrees.
        record.outerSpotAngle = angle / 360.0f * 2.0f * float(kSpotPi);
        record.innerSpotAngle = float(2.0 * std::atan(0.71875 * std::tan(double(angle) * 0.5 / 360.0 * 2.0 * kSpotPi)));
    }
    // The record holds a bare pointer into the table and takes no reference, so the table has to
    // outlive the records that point at it.
    const LightFalloffTable* table = light.giLight.GetFalloffTable();
    record.falloffTable = table != nullptr ? table->values : nullptr;
    return record;
}

// Replaces the whole list on each call and sends nothing; UpdateLights merges the list at its next
// run. Null entries and lights with no bounce are skipped.
void EnlightenRuntimeManager::SetVisibleLights(SharedLightData* const* lights, size_t count)
{
    m_VisibleLights.Clear();
    for (size_t i = 0; i < count; ++i)
    {
        const SharedLightData* light = lights[i];
        if (light == nullptr || light->bounceIntensity == 0.0f)
            continue;
        // The key is computed first so that a light already listed under the same key is dropped
        // without building its record.
        const Hash128 key = ComputeLightKey(*light);
        if (!m_VisibleLights.Contains(key))
            m_VisibleLights.Add(MakeGILightRecord(*light));
    }
}

// Needs a live update manager, which UpdateLights checks before calling. The GUID comes from the
// record's key, the same conversion UpdateLights uses for RemoveLight, so a light can later be
// withdrawn by its record alone.
void EnlightenRuntimeManager::SendLight(const GILightRecord200& record)
{
    const Geo::GeoGuid guid = HashToGuid(record.key);
    switch (record.type)
    {
        case kLightSpot:
        {
            // The kit gets the cosine of the half angle: a 90 degree cone is sent as cos(45
            // degrees), about 0.707.
            Enlighten::Spotlight light{guid, {record.colour[0], record.colour[1], record.colour[2]}, {record.position[0], record.position[1], record.position[2]},
                                       {record.direction[0], record.direction[1], record.direction[2]}, record.range, std::cos(record.outerSpotAngle * 0.5f)};
            m_UpdateManager->EnqueueCommand(Geo::GeoNew<Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>>("Command", light));
            break;
        }
        case kLightDirectional:
        {
            Enlighten::DirectionalLight light{guid, {record.colour[0], record.colour[1], record.colour[2]},
                                              {record.direction[0], record.direction[1], record.direction[2]}};
            m_UpdateManager->EnqueueCommand(Geo::GeoNew<Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>>("Command", light));
            break;
        }
        case kLightPoint:
        {
            Enlighten::PointLight light{guid, {record.colour[0], record.colour[1], record.colour[2]}, {record.position[0], record.position[1], record.position[2]},
                                        record.range};
            m_UpdateManager->EnqueueCommand(Geo::GeoNew<Enlighten::UpdateLightCommandGeneric<Enlighten::PointLight>>("Command", light));
            break;
        }
        default: break; // area lights are listed but not sent
    }
}

// Compares the lights wanted now with m_GILights, the ones already handled, and acts only on the
// difference. An edited light appears on both sides, with its old key in removed and its new key
// in added.
void EnlightenRuntimeManager::UpdateLights()
{
    GuidSortedArray<GILightRecord200> wanted;
    if (m_Services.IsRealtimeGIEnabled())
    {
        std::vector<SharedLightData*> lights;
        m_Services.CollectRealtimeGILights(lights);
        for (SharedLightData* light : lights)
            if (light != nullptr)
                wanted.Add(MakeGILightRecord(*light));
    }
    for (const GILightRecord200& record : m_VisibleLights)
        wanted.Add(record);

    GuidDifference<GILightRecord200, GILightRecord200> difference = ComputeGuidDifference(m_GILights, wanted);
    // Without an update manager m_GILights stays untouched, so the difference is found again on a
    // later call.
    if (difference.Count() == 0 || m_UpdateManager == nullptr)
        return;
    for (const GILightRecord200& record : difference.removed)
        m_UpdateManager->RemoveLight(HashToGuid(record.key));
    for (const GILightRecord200& record : difference.removed)
        m_GILights.EraseKey(record.key);
    for (const GILightRecord200& record : difference.added)
    {
        // Types that SendLight passes over are recorded too; otherwise they would turn up as added
        // on every update.
        m_GILights.Add(record);
        SendLight(record);
    }
}

// A default Hash128 stands for no realtime environment and leads to ClearEnvironment. When there
// is no update manager the hash is not stored, so the change is still pending once one exists.
void EnlightenRuntimeManager::RefreshEnvironment()
{
    const Hash128 hash = m_Services.IsRealtimeEnvironmentEnabled() ? m_Services.ComputeAmbientHash() : Hash128();
    if (hash == m_EnvironmentHash || m_UpdateManager == nullptr)
        return;
    if (hash != Hash128())
    {
        // Size in bytes: at resolution 8 it is 8 * 8 * 96 = 6144, or 1536 floats, the count
        // SetEnvironmentData demands.
        const int32_t size = m_EnvironmentResolution * m_EnvironmentResolution * 96;
        if (m_EnvironmentBufferSize != size)
        {
            Geo::GeoFree(m_EnvironmentBuffer, "GI");
            // Zeroed before allocating, so after a failed allocation the size cannot match and the
            // next rebuild tries again.
            m_EnvironmentBufferSize = 0;
            m_EnvironmentBuffer = static_cast<float*>(Geo::GeoAlloc(size_t(size), 16, "GI"));
            if (m_EnvironmentBuffer != nullptr)
                m_EnvironmentBufferSize = size;
        }
        // If the buffer or the skybox processing fails, the sky is cleared rather than left
        // showing the previous one.
        if (m_EnvironmentBuffer != nullptr && m_Services.ProcessSkybox(m_EnvironmentResolution, m_EnvironmentBuffer))
            m_UpdateManager->UpdateEnvironment(kEnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
        else
            m_UpdateManager->ClearEnvironment(kEnvironmentGuid);
    }
    else
        m_UpdateManager->ClearEnvironment(kEnvironmentGuid);
    m_UpdateManager->Refresh();
    m_EnvironmentHash = hash;
}

// Takes ready-made sky texels; count is in floats. An empty input only forgets the stored hash,
// and any other count than resolution * resolution * 24 is refused before anything changes.
bool EnlightenRuntimeManager::SetEnvironmentData(const float* texels, size_t count)
{
    if (count == 0)
    {
        m_EnvironmentHash = Hash128();
        return true;
    }
    const size_t resolution = size_t(m_EnvironmentResolution);
    if (count != resolution * resolution * 24)
        return false;
    const int32_t size = int32_t(resolution * resolution * 96);
    if (m_EnvironmentBuffer == nullptr)
    {
        m_EnvironmentBuffer = static_cast<float*>(Geo::GeoAlloc(size_t(size), 16, "GI"));
        if (m_EnvironmentBuffer == nullptr)
            return false;
        m_EnvironmentBufferSize = size;
    }
    std::memcpy(m_EnvironmentBuffer, texels, count * sizeof(float));
    // Unlike RefreshEnvironment, this creates the update manager on demand. Creation resets
    // m_EnvironmentHash, which is why the hash is stored only afterwards.
    if (HLRTManager* kit = GetUpdateManager())
    {
        kit->UpdateEnvironment(kEnvironmentGuid, m_EnvironmentResolution, m_EnvironmentBuffer);
        kit->Refresh();
    }
    // Storing the current ambient hash makes RefreshEnvironment see no change, so the supplied
    // texels stay until the ambient settings change or the hash is reset.
    m_EnvironmentHash = m_Services.IsRealtimeEnvironmentEnabled() ? m_Services.ComputeAmbientHash() : Hash128();
    return true;
}
