/*
 * Keeps one model in step with the current definition and dresses it, the badge and the labels
 * after the current paint. Show is where both are changed: it swaps the model when the definition
 * object differs, then stops unless the paint object differs too. BuildModel and InfoLine read the
 * definition that Show has just stored, so it has to be stored before either runs. Update turns
 * whatever model is there, and a failed build simply leaves none. The block at the end registers
 * the fields and methods with the script runtime.
 */
#include "Game/Collection/FigureTurntable.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Collection
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::FigurePaint;
using ScriptRuntime::Ref;

// Runs one pass per argument over the whole text: "{0}-{1}-{0}" with a and b becomes "a-{1}-a",
// then "a-b-a".
std::string FormatTwo(std::string text, const std::string& first, const std::string& second)
{
    const std::string arguments[] = {first, second};
    for (int index = 0; index < 2; ++index)
    {
        const std::string mark = "{" + std::to_string(index) + "}";
        // The search resumes behind the inserted argument, so an argument that contains its own
        // mark cannot be matched again and loop forever.
        for (std::string::size_type at = text.find(mark); at != std::string::npos; at = text.find(mark, at + arguments[index].size()))
            text.replace(at, mark.size(), arguments[index]);
    }
    return text;
}

void FigureTurntable::Update()
{
    if (m_Model == nullptr)
        return;
    // Scaling by the frame time makes m_SpinRate a rate per second: 60 turns the model 1 degree in
    // a frame of 1/60 second.
    const float step = NuvroEngine::Time::deltaTime();
    m_Model->transform()->Rotate(NuvroEngine::Vector3{m_SpinRate.x * step, m_SpinRate.y * step, m_SpinRate.z * step}, NuvroEngine::Space::Self);
}

// Show calls this with m_Model already null and m_CurrentDefinition set and not null. A prefab
// that does not load leaves m_Model null, which Update and Show both allow for.
void FigureTurntable::BuildModel()
{
    const Ref<NuvroEngine::GameObject> prefab = NuvroEngine::Resources::Load<NuvroEngine::GameObject>(m_CurrentDefinition->DisplayPrefabName);
    if (prefab == nullptr)
        return;
    const Ref<NuvroEngine::GameObject> made = NuvroEngine::CastTo<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(prefab.Get()).Get());
    m_Model = made != nullptr ? made->GetComponent<Game::Figures::FigureModel>() : nullptr;
    if (m_Model == nullptr)
        return;
    const Ref<NuvroEngine::Transform> model = m_Model->transform();
    // The parent comes first because the position, angles and scale set next are relative to it.
    model->SetParent(m_ModelParent, true);
    model->set_localPosition(NuvroEngine::Vector3{0.0f, 0.0f, 0.0f});
    model->set_localEulerAngles(kModelEuler);
    model->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
    // The model's two renderers, each object alone, go on the turntable's layer.
    const int32_t layer = NuvroEngine::LayerMask::NameToLayer(System::String::New(kLayerName));
    const Ref<ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>> renderers = m_Model->GetComponentsInChildren<NuvroEngine::Renderer>(true);
    for (int32_t i = 0; renderers != nullptr && i < renderers->Length() && i < 2; ++i)
        (*renderers)[i]->gameObject()->set_layer(layer);
}

std::string FigureTurntable::InfoLine() const
{
    const std::string scene = System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name());
    // Outside the party scene the team is not consulted, and this text takes its arguments in
    // reverse: kSecondArgument fills {0} and kFirstArgument fills {1}.
    if (scene != kPartySceneName)
        return FormatTwo(Game::Core::LocalizationService::GetText(kOtherSceneKey), kSecondArgument, kFirstArgument);
    const Ref<Game::Figures::PlayerData> data = Game::Figures::PlayerData::Instance();
    // The party is the player data's team list.
    for (const Ref<FigureInstance>& figure : *data->get_Team().Get())
        if (figure != nullptr && figure->Definition != nullptr && m_CurrentDefinition != nullptr && figure->Definition->Id == m_CurrentDefinition->Id)
            return Game::Core::LocalizationService::GetText(kInPartyKey);
    return FormatTwo(Game::Core::LocalizationService::GetText(kNotInPartyKey), kFirstArgument, kSecondArgument);
}

// Definitions and paints are compared by object here, while InfoLine matches the party by id.
void FigureTurntable::Show(Ref<FigureDefinition> definition, Ref<FigurePaint> paint)
{
    if (definition.Get() != m_CurrentDefinition.Get())
    {
        if (m_Model != nullptr)
        {
            // The old model goes before the new one is built, so a null definition or a missing
            // prefab leaves none instead of the previous figure.
            NuvroEngine::Object::Destroy(m_Model->gameObject().Get());
            m_Model = nullptr;
        }
        m_CurrentDefinition = definition;
        if (definition != nullptr)
            BuildModel();
    }
    // A change of definition alone ends here, with the labels, the badge and the new model's own
    // texture untouched.
    if (paint.Get() == m_CurrentPaint.Get())
        return;
    m_CurrentPaint = paint;
    // The badge is given a null paint as well, which clears it; the labels and the model's texture
    // then keep their last state.
    m_PaintBadge->SetPaint(paint);
    if (paint == nullptr)
        return;
    const bool special = paint->IsSpecial;
    m_PaintLabel->set_text(System::String::New(Game::Core::LocalizationService::GetText(special ? kSpecialPaintKey : kNormalPaintKey)));
    m_PaintLabel->set_faceColor(NuvroEngine::Color32::op_Implicit(special ? m_SpecialPaintColour : m_NormalPaintColour));
    m_InfoLabel->set_text(System::String::New(InfoLine()));
    // The texture comes last and is optional: without a model, or when the texture does not load,
    // the labels above are already written.
    if (m_Model != nullptr)
        if (Ref<NuvroEngine::Texture> texture = NuvroEngine::Resources::Load<NuvroEngine::Texture>(paint->TextureResourceName()); texture != nullptr)
            m_Model->SetTexture(texture);
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::FigureTurntable, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureTurntable")
{
    using Game::Collection::FigureTurntable;
    c.Field("ModelParent", &FigureTurntable::m_ModelParent);
    c.Field("PaintBadge", &FigureTurntable::m_PaintBadge);
    c.Field("PaintLabel", &FigureTurntable::m_PaintLabel);
    c.Field("InfoLabel", &FigureTurntable::m_InfoLabel);
    c.Field("NormalPaintColour", &FigureTurntable::m_NormalPaintColour);
    c.Field("SpecialPaintColour", &FigureTurntable::m_SpecialPaintColour);
    c.Field("SpinRate", &FigureTurntable::m_SpinRate);
    c.Field("Model", &FigureTurntable::m_Model);
    c.Field("CurrentDefinition", &FigureTurntable::m_CurrentDefinition);
    c.Field("CurrentPaint", &FigureTurntable::m_CurrentPaint);
    c.Method("Show", &FigureTurntable::Show);
    c.Method("Update", &FigureTurntable::Update);
    // The two properties are registered as getter and setter pairs; each setter calls Show with
    // the other value unchanged.
    c.Method("get_Definition", &FigureTurntable::Definition);
    c.Method("set_Definition", &FigureTurntable::SetDefinition);
    c.Method("get_Paint", &FigureTurntable::Paint);
    c.Method("set_Paint", &FigureTurntable::SetPaint);
}
