#pragma once
// A palette asset: one colour of its own and a list of colours, with a default set of 16.

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Nuvro::MeshBuilding
{
class ColorPalette final : public NuvroEngine::ScriptableObject
{
public:
    using ColorList = ScriptRuntime::Ref<System::Collections::Generic::List<NuvroEngine::Color>>;

    void ctor();
    // A new list of the 16 default colours.
    void SetDefaultValues();
    // The other palette gets a new list holding this palette's colours; its own colour stays.
    void CopyTo(const ScriptRuntime::Ref<ColorPalette>& target) const;

    NuvroEngine::Color color;
    ColorList colors;
};
} // namespace Nuvro::MeshBuilding
