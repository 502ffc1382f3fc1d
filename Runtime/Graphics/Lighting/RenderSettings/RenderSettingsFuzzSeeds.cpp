#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettingsFuzzSeeds.h"

#include "Platform/TestSupport/FuzzSeedFolder.h"
#include "Runtime/Graphics/Lighting/RenderSettings/RenderSettings.h"
#include "Runtime/Serialization/SerializationFuzzSeeds.h"

// The target's first byte picks the form (see RenderSettingsFuzz.cpp); the rest is the
// settings as their writer stores them.
void WriteRenderSettingsFuzzSeeds(const std::filesystem::path& root)
{
    const FuzzSeedFolder seeds(root, "Runtime/Graphics/Lighting/RenderSettings", "RenderSettingsFuzz");
    RenderSettings* settings = NewObject<RenderSettings>();
    settings->ResetToDefaults();
    AddStoredObjectSeed(seeds, "render-settings-stream", 0, *settings);
    AddStoredObjectSeed(seeds, "render-settings-type-tree", 2, *settings);
    settings->m_Fog = true;
    settings->m_FogMode = kFogLinear;
    settings->m_AmbientMode = kAmbientTrilight;
    AddStoredObjectSeed(seeds, "render-settings-linear-fog-trilight", 2, *settings);
    Object::DestroyPersistentAware(settings);
}
