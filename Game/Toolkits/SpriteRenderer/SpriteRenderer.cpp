/*
 * Picks the MaterialColors that callers get and implements the one that goes through the engine,
 * which finds the colour by the main colour property's name.
 */
#include "Game/Toolkits/SpriteRenderer/SpriteRenderer.h"

namespace Game::Toolkits
{
namespace
{
MaterialColors* s_InstalledMaterialColors = nullptr;

ScriptRuntime::Ref<System::String> MainColorName()
{
    return System::String::New(NuvroEngine::Material::kMainColorProperty);
}
} // namespace

MaterialColors& MaterialColors::Current()
{
    static EngineMaterialColors engineColors;
    // The installed pointer is looked at on each call, so a later Install takes effect at once but
    // not for a reference fetched earlier.
    return s_InstalledMaterialColors != nullptr ? *s_InstalledMaterialColors : engineColors;
}

void MaterialColors::Install(MaterialColors* colors)
{
    s_InstalledMaterialColors = colors;
}

bool EngineMaterialColors::HasColor(NuvroEngine::Material* material)
{
    // Null counts as having no colour. The other methods use the material without this check.
    return material != nullptr && material->HasProperty(MainColorName());
}

NuvroEngine::Color EngineMaterialColors::GetColor(NuvroEngine::Material* material)
{
    return material->GetColor(MainColorName());
}

void EngineMaterialColors::SetColor(NuvroEngine::Material* material, NuvroEngine::Color color)
{
    material->SetColor(MainColorName(), color);
}

ScriptRuntime::Ref<NuvroEngine::Material> EngineMaterialColors::Clone(NuvroEngine::Material* source)
{
    return NuvroEngine::Object::Instantiate(ScriptRuntime::Ref<NuvroEngine::Material>(source));
}
} // namespace Game::Toolkits
