/*
 * Gives a palette asset its starting colour, a default list and a way to copy its list to another
 * palette. Both list operations fill a fresh list and then put it in place, so whoever still holds
 * the old list sees no change. The constructor makes no list, and CopyTo raises a null reference
 * exception while there is none.
 */
#include "ScriptApi/MeshBuilding/Colour/ColorPalette.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Nuvro::MeshBuilding
{
namespace
{
// Red, green and blue from 0 to 1; alpha is added as 1 when the list is filled. The row order is
// the order of the list.
constexpr float kDefaults[16][3] = {
    {0.0f, 0.122f, 0.247f},   {0.0f, 0.455f, 0.851f},   {0.498f, 0.859f, 1.0f},   {0.224f, 0.8f, 0.8f},
    {0.239f, 0.6f, 0.439f},   {0.18f, 0.8f, 0.251f},    {0.004f, 1.0f, 0.439f},   {1.0f, 0.863f, 0.0f},
    {1.0f, 0.522f, 0.106f},   {1.0f, 0.255f, 0.212f},   {0.522f, 0.078f, 0.294f}, {0.941f, 0.071f, 0.745f},
    {0.694f, 0.051f, 0.788f}, {0.067f, 0.067f, 0.067f}, {0.667f, 0.667f, 0.667f}, {0.867f, 0.867f, 0.867f},
};
} // namespace

void ColorPalette::ctor()
{
    NuvroEngine::ScriptableObject::ctor();
    color = NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f};
}

void ColorPalette::SetDefaultValues()
{
    colors = ScriptRuntime::New<System::Collections::Generic::List<NuvroEngine::Color>>();
    for (const auto& rgb : kDefaults)
        colors->Add(NuvroEngine::Color{rgb[0], rgb[1], rgb[2], 1.0f});
}

void ColorPalette::CopyTo(const ScriptRuntime::Ref<ColorPalette>& target) const
{
    // Both references are checked before anything is made, so a failed copy leaves the target as
    // it was.
    if (target.Get() == nullptr || colors.Get() == nullptr)
        ScriptRuntime::ThrowNullReferenceException();
    // Filled completely before it is assigned, so copying a palette to itself works too.
    ColorList copy = ScriptRuntime::New<System::Collections::Generic::List<NuvroEngine::Color>>();
    for (const NuvroEngine::Color& entry : *colors.Get())
        copy->Add(entry);
    target->colors = copy;
}
} // namespace Nuvro::MeshBuilding

NUVRO_SCRIPT_CLASS(Nuvro::MeshBuilding::ColorPalette, NuvroEngine::ScriptableObject, "Nuvro.MeshBuilding.dll", "Nuvro.MeshBuilding", "ColorPalette")
{
    using Nuvro::MeshBuilding::ColorPalette;
    c.Method(".ctor", &ColorPalette::ctor);
    c.Field("color", &ColorPalette::color);
    c.Field("colors", &ColorPalette::colors);
    c.Method("SetDefaultValues", &ColorPalette::SetDefaultValues);
    c.Method("CopyTo", &ColorPalette::CopyTo);
}
