/*
 * Ties a model to one figure's change event and puts textures on its child renderers. SetFigure
 * moves a single subscription from the old figure to the new one, and the registration at the end
 * exposes the class to the script runtime.
 */
#include "Game/Figures/FigureModel.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Renderer.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

// The old handler has to go before m_Figure is replaced, while the old figure is still at hand.
// Binding the same figure again therefore leaves one subscription, not two. Binding does not call
// OnFigureChanged.
void FigureModel::SetFigure(Ref<FigureInstance> figure)
{
    if (m_Figure != nullptr)
        m_Figure->remove_Changed(FigureInstance::ChangedHandler(this, &FigureModel::OnFigureChanged));
    m_Figure = std::move(figure);
    if (m_Figure != nullptr)
        m_Figure->add_Changed(FigureInstance::ChangedHandler(this, &FigureModel::OnFigureChanged));
}

void FigureModel::SetTexture(Ref<NuvroEngine::Texture> texture)
{
    m_Texture = texture;
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>> renderers = GetComponentsInChildren<NuvroEngine::Renderer>(true);
    // A missing renderer or material is skipped but still uses up one of the two places.
    for (int32_t i = 0; renderers != nullptr && i < renderers->Length() && i < 2; ++i)
        if (const Ref<NuvroEngine::Renderer>& renderer = (*renderers)[i]; renderer != nullptr)
            if (Ref<NuvroEngine::Material> material = renderer->material(); material != nullptr)
                material->set_mainTexture(texture.Get());
}

// Reads what the first renderer wears now, so after SetTexture it returns that texture. Ask for
// the default look before changing it.
Ref<NuvroEngine::Texture> FigureModel::DefaultTexture()
{
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>> renderers = GetComponentsInChildren<NuvroEngine::Renderer>(true);
    if (renderers == nullptr || renderers->Length() == 0 || (*renderers)[0] == nullptr)
        return nullptr;
    const Ref<NuvroEngine::Material> material = (*renderers)[0]->material();
    return material != nullptr ? material->mainTexture() : nullptr;
}
} // namespace Game::Figures

NUVRO_SCRIPT_CLASS(Game::Figures::FigureModel, NuvroEngine::NovaBehaviour, "Game.Figures.dll", "Game.Figures", "FigureModel")
{
    using Game::Figures::FigureModel;
    // Marks the state set while running, which is not serialized. m_ExtraObject is registered
    // without these flags.
    constexpr int32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_Figure", &FigureModel::m_Figure, kRunTime);
    c.Field("m_Texture", &FigureModel::m_Texture, kRunTime);
    c.Field("m_ExtraObject", &FigureModel::m_ExtraObject);
    c.Method("get_ExtraObject", &FigureModel::get_ExtraObject);
    c.Method("SetFigure", &FigureModel::SetFigure);
    c.Method("get_Figure", &FigureModel::get_Figure);
    c.Method("SetTexture", &FigureModel::SetTexture);
    c.Method("OnFigureChanged", &FigureModel::OnFigureChanged).Virtual();
    c.Method("OnDestroy", &FigureModel::OnDestroy);
}
