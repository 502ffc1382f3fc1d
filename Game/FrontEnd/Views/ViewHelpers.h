#pragma once
// Small behaviours the game's scenes place on objects: a second layout for the tall
// screens of one device family, a spinner that turns in real time (also while the game's
// time stands still), a settings component with two integer values and a configuration
// asset that holds one list of entries.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::FrontEnd
{
// Gives its object the tall layout on screens 2436 or 609 pixels high, else the usual one;
// each part (position, rotation in Euler degrees, scale) is kept as it is on request.
class DeviceLayoutOverride : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kTallScreenHeights[] = {2436, 609};

    static bool IsTallScreen(int32_t screenHeight);

    void Start();
    void Apply();

    bool keepPosition;
    bool keepRotation;
    bool keepScale;
    NuvroEngine::Vector3 position;
    NuvroEngine::Vector3 rotation;
    NuvroEngine::Vector3 scale;
    NuvroEngine::Vector3 tallPosition;
    NuvroEngine::Vector3 tallRotation;
    NuvroEngine::Vector3 tallScale;
};

// Turns its object about its own z axis on unscaled time.
class UnscaledSpinner : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();
    void Update();

    float degreesPerSecond;
};

// Two integer settings read by the scene's code; no behaviour of its own.
class PairedIntSettings : public NuvroEngine::NovaBehaviour
{
public:
    void ctor();

    int32_t first;
    int32_t second;
};

// One entry of an entry list asset.
class EntryListEntry : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<System::String> key;
    int32_t value;
};

// A configuration asset holding one list of entries, filled in the asset.
class EntryListAsset : public NuvroEngine::ScriptableObject
{
public:
    void ctor();

    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<EntryListEntry>>> entries;
};
} // namespace Game::FrontEnd
