/*
 * Applies a layout chosen by screen height, spins an object on the unscaled clock and gives two
 * data classes their starting values. Start calls Apply once, and the layout then stays until
 * Apply is called again. The spinner adds to its rotation in each Update, while the data classes
 * only set defaults in ctor for others to read or fill.
 */
#include "Game/FrontEnd/Views/ViewHelpers.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Screen.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::FrontEnd
{
bool DeviceLayoutOverride::IsTallScreen(int32_t screenHeight)
{
    // Exact matches only: 2436 is tall, 2435 and 2437 are not.
    for (int32_t height : kTallScreenHeights)
        if (screenHeight == height)
            return true;
    return false;
}

void DeviceLayoutOverride::Start()
{
    Apply();
}

void DeviceLayoutOverride::Apply()
{
    // Asked once per call, so position, rotation and scale come from the same layout.
    const bool tall = IsTallScreen(NuvroEngine::Screen::height());
    ScriptRuntime::Ref<NuvroEngine::Transform> placed = transform();
    // A kept part is not written at all and stays as the scene or other code left it. The values
    // are local, relative to the parent.
    if (!keepPosition)
        placed->set_localPosition(tall ? tallPosition : position);
    // The layouts hold Euler degrees, converted here because the transform takes a quaternion.
    if (!keepRotation)
        placed->set_localRotation(NuvroEngine::Quaternion::Euler(tall ? tallRotation : rotation));
    if (!keepScale)
        placed->set_localScale(tall ? tallScale : scale);
}

void UnscaledSpinner::ctor()
{
    // Three quarters of a turn each second; the minus sign sets the direction. A frame of 0.02 s
    // turns -5.4 degrees.
    degreesPerSecond = -270.0f;
}

void UnscaledSpinner::Update()
{
    // Scaling by the frame's duration keeps the speed independent of the frame rate.
    transform()->Rotate(0.0f, 0.0f, degreesPerSecond * NuvroEngine::Time::unscaledDeltaTime());
}

void PairedIntSettings::ctor()
{
    first = 3;
    second = 3;
}

void EntryListAsset::ctor()
{
    // A new asset starts with an empty list instead of a null one, so readers can ask for its
    // count at once.
    entries = ScriptRuntime::New<System::Collections::Generic::List<ScriptRuntime::Ref<EntryListEntry>>>();
}
} // namespace Game::FrontEnd

NUVRO_SCRIPT_CLASS(Game::FrontEnd::DeviceLayoutOverride, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "DeviceLayoutOverride")
{
    using Game::FrontEnd::DeviceLayoutOverride;
    c.Field("keepPosition", &DeviceLayoutOverride::keepPosition);
    c.Field("keepRotation", &DeviceLayoutOverride::keepRotation);
    c.Field("keepScale", &DeviceLayoutOverride::keepScale);
    c.Field("position", &DeviceLayoutOverride::position);
    c.Field("rotation", &DeviceLayoutOverride::rotation);
    c.Field("scale", &DeviceLayoutOverride::scale);
    c.Field("tallPosition", &DeviceLayoutOverride::tallPosition);
    c.Field("tallRotation", &DeviceLayoutOverride::tallRotation);
    c.Field("tallScale", &DeviceLayoutOverride::tallScale);
    c.Method("Start", &DeviceLayoutOverride::Start);
    c.Method("Apply", &DeviceLayoutOverride::Apply);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::UnscaledSpinner, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "UnscaledSpinner")
{
    c.Field("degreesPerSecond", &Game::FrontEnd::UnscaledSpinner::degreesPerSecond);
    c.Method("ctor", &Game::FrontEnd::UnscaledSpinner::ctor);
    c.Method("Update", &Game::FrontEnd::UnscaledSpinner::Update);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::PairedIntSettings, NuvroEngine::NovaBehaviour, "Game.FrontEnd.dll", "Game.FrontEnd", "PairedIntSettings")
{
    c.Field("first", &Game::FrontEnd::PairedIntSettings::first);
    c.Field("second", &Game::FrontEnd::PairedIntSettings::second);
    c.Method("ctor", &Game::FrontEnd::PairedIntSettings::ctor);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::EntryListEntry, ScriptRuntime::Object, "Game.FrontEnd.dll", "Game.FrontEnd", "EntryListEntry")
{
    c.Field("key", &Game::FrontEnd::EntryListEntry::key);
    c.Field("value", &Game::FrontEnd::EntryListEntry::value);
}

NUVRO_SCRIPT_CLASS(Game::FrontEnd::EntryListAsset, NuvroEngine::ScriptableObject, "Game.FrontEnd.dll", "Game.FrontEnd", "EntryListAsset")
{
    c.Field("entries", &Game::FrontEnd::EntryListAsset::entries);
    c.Method("ctor", &Game::FrontEnd::EntryListAsset::ctor);
}
