#pragma once
// The role of a component that changes the material a graphic on its object draws with:
// each one, in component order, is handed the material so far and returns the next.

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace NuvroEngine
{
class Material;
}

namespace NuvroEngine::UI
{
class IMaterialModifier
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.IMaterialModifier";
    virtual ~IMaterialModifier() = default;
    virtual ScriptRuntime::Ref<NuvroEngine::Material> ModifyMaterial(NuvroEngine::Material* baseMaterial) = 0;
};
} // namespace NuvroEngine::UI
