/*
 * Fills a detailed display of one figure definition at a chosen level: card pieces, tints, model,
 * texts, stat bars and ability slots. Setup, SetFigure, SetLevel and Clear store their values and
 * then call Refresh, which redraws from the stored fields. Refresh drops the previous model first,
 * then either stops for a missing figure or draws the open or hidden look, places the new model
 * and fills in the rest. Stat bars and ability slots are based on a preview figure created for the
 * shown level. The labels, the card sprite and the ability arrays must be set, as they are used
 * without a test.
 */
#include "Game/Collection/FigureCardDisplay.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Game/App/AssetRegistry.h"
#include "Game/Collection/AccessoryLookup.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureFactory.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Texture.h"

namespace Game::Collection
{
using Game::Abilities::AbilityDefinition;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

namespace
{
template<typename T>
void SetPartActive(const Ref<T>& part, bool active)
{
    // Parts left unset are skipped, so a display may do without some of them.
    if (part != nullptr)
        part->gameObject()->SetActive(active);
}

void TintMaterial(const Ref<NuvroEngine::Renderer>& renderer, NuvroEngine::Color colour)
{
    // A missing renderer or material just leaves that part untinted.
    if (renderer != nullptr)
        if (const Ref<NuvroEngine::Material> material = renderer->material(); material != nullptr)
            material->SetColor(System::String::New(FigureCardDisplay::kTintProperty), colour);
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}
} // namespace

std::string LowerCaseName(const char* const* names, int32_t count, int32_t value)
{
    // An index outside the table gives an empty string instead of a read past its end: with a
    // count of 5, both -1 and 5 do.
    if (value < 0 || value >= count)
        return std::string();
    std::string name = names[value];
    // std::tolower is undefined for negative values other than EOF, so each char is taken as
    // unsigned char first.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

void FigureCardDisplay::Setup(Ref<FigureDefinition> figure, int32_t level, bool hidden, bool altTextures)
{
    m_Figure = std::move(figure);
    m_Level = level;
    m_Hidden = hidden;
    m_AltTextures = altTextures;
    // Refreshing once, after all four fields are stored, keeps the display from being built from a
    // mix of old and new values.
    Refresh();
}

void FigureCardDisplay::SetFigure(Ref<FigureDefinition> value)
{
    // The level is kept, but the hidden look and the alternative textures are dropped: a display
    // set up as hidden opens when a figure is assigned this way.
    m_Figure = std::move(value);
    m_Hidden = false;
    m_AltTextures = false;
    Refresh();
}

void FigureCardDisplay::SetLevel(int32_t value)
{
    // The figure is kept and the card opens, as in SetFigure. With no figure set, Refresh stops
    // early and the new level waits for the next one.
    m_Level = value;
    m_Hidden = false;
    m_AltTextures = false;
    Refresh();
}

void FigureCardDisplay::Clear()
{
    m_Figure = nullptr;
    m_Level = 1;
    m_Hidden = false;
    m_AltTextures = false;
    // With m_Figure null this removes the model, tints the pieces red and leaves the texts, bars
    // and slots as they were.
    Refresh();
}

void FigureCardDisplay::ShowPieces(bool shown)
{
    if (m_DetailsRoot != nullptr)
        m_DetailsRoot->SetActive(shown);
    SetPartActive(m_PieceB, shown);
    SetPartActive(m_ElementPiece, shown);
    SetPartActive(m_PieceC, shown);
    if (m_InfoPart != nullptr)
        m_InfoPart->SetActive(shown);
    SetPartActive(m_TintPartA, shown);
    SetPartActive(m_TintPartB, shown);
    SetPartActive(m_ExtraPart, shown);
    // These objects take the opposite state of the pieces above, so the two sets are not shown
    // together. The null test sits in the loop condition, so an unset array ends the loop before
    // its length is read.
    for (int32_t i = 0; m_HiddenObjects != nullptr && i < m_HiddenObjects->Length(); ++i)
        if ((*m_HiddenObjects)[i] != nullptr)
            (*m_HiddenObjects)[i]->SetActive(!shown);
}

void FigureCardDisplay::SwitchHiddenTextures()
{
    for (int32_t i = 0; m_HiddenRenderers != nullptr && i < m_HiddenRenderers->Length(); ++i)
    {
        const Ref<NuvroEngine::Material> material = (*m_HiddenRenderers)[i]->material();
        if (material == nullptr)
            continue;
        const Ref<NuvroEngine::Texture> current = material->mainTexture();
        const bool marked = current != nullptr && System::String::Utf8Of(current->name()).find(kHiddenMarker) != std::string::npos;
        // With m_AltTextures set, an unmarked texture is replaced by kHiddenTextureA and a marked
        // one stays. Without it, a marked texture is replaced by kHiddenTextureB and an unmarked
        // one stays. A material with no texture counts as unmarked.
        const char* path = m_AltTextures ? (marked ? nullptr : kHiddenTextureA) : (marked ? kHiddenTextureB : nullptr);
        if (path == nullptr)
            continue;
        // If nothing loads under the path with its platform suffix, the current texture stays.
        if (const Ref<NuvroEngine::Texture> texture = NuvroEngine::Resources::Load<NuvroEngine::Texture>(Text(path + Sprite2D::PlatformSuffix())); texture != nullptr)
            material->set_mainTexture(texture.Get());
    }
}

void FigureCardDisplay::ReplaceMesh(const Ref<NuvroEngine::MeshRenderer>& piece, const std::string& path)
{
    const Ref<NuvroEngine::Object> prefab = NuvroEngine::Resources::Load(Text(path));
    // The prefab is instantiated only to reach its MeshFilter, and the instance is destroyed again
    // below. A path that loads nothing leaves the piece with the mesh it had.
    const Ref<NuvroEngine::GameObject> made = prefab != nullptr ? AsInstanceOf<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(prefab.Get()).Get()) : nullptr;
    if (made == nullptr)
        return;
    const Ref<NuvroEngine::MeshFilter> source = made->GetComponent<NuvroEngine::MeshFilter>();
    const Ref<NuvroEngine::MeshFilter> target = piece->gameObject()->GetComponent<NuvroEngine::MeshFilter>();
    // Only the mesh is taken over, so the piece keeps its own material and with it the tint
    // Refresh has just set.
    if (source != nullptr && target != nullptr)
        target->set_sharedMesh(source->sharedMesh().Get());
    NuvroEngine::Object::Destroy(made.Get());
}

void FigureCardDisplay::PlaceModel()
{
    // A figure without a prefab name gets no model, and the anchor's object is then left as it is.
    if (System::String::Utf8Of(m_Figure->DisplayPrefabName).empty())
        return;
    m_ModelAnchor->gameObject()->SetActive(false);
    const Ref<NuvroEngine::Object> prefab = NuvroEngine::Resources::Load(m_Figure->DisplayPrefabName);
    const Ref<NuvroEngine::GameObject> made = prefab != nullptr ? AsInstanceOf<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(prefab.Get()).Get()) : nullptr;
    if (made == nullptr)
        return;
    m_ModelView = made->GetComponent<Game::Figures::FigureModel>();
    const Ref<NuvroEngine::Transform> model = made->transform();
    model->SetParent(m_ModelAnchor->parent(), true);
    // Local position, angles and scale relate to the parent, so they are set after SetParent. The
    // position comes from the definition alone; the anchor supplies the parent and the base
    // angles.
    model->set_localPosition(m_Figure->DisplayPosition);
    const NuvroEngine::Vector3 anchor = m_ModelAnchor->localEulerAngles();
    const NuvroEngine::Vector3 turn = m_Figure->DisplayRotation;
    // The definition's turn is added to the anchor's angles axis by axis: an anchor at (0, 180, 0)
    // with a turn of (0, 30, 0) gives (0, 210, 0).
    model->set_localEulerAngles(NuvroEngine::Vector3{anchor.x + turn.x, anchor.y + turn.y, anchor.z + turn.z});
    model->set_localScale(m_Figure->DisplayScale);
    if (m_ModelView != nullptr && m_ModelView->get_ExtraObject() != nullptr)
        m_ModelView->get_ExtraObject()->SetActive(false);
}

void FigureCardDisplay::Refresh()
{
    if (m_ModelView != nullptr)
    {
        NuvroEngine::Object::Destroy(m_ModelView->gameObject().Get());
        // PlaceModel can return before it sets m_ModelView, so the reference is cleared here;
        // otherwise it would still name the model being destroyed.
        m_ModelView = nullptr;
    }
    if (m_Figure == nullptr)
    {
        // The mesh pieces are converted to plain Renderer references so that they fit into one
        // list with the two tint parts.
        for (const Ref<NuvroEngine::Renderer>& part : {Ref<NuvroEngine::Renderer>(m_PieceC.Get()), Ref<NuvroEngine::Renderer>(m_ElementPiece.Get()),
                                                       Ref<NuvroEngine::Renderer>(m_PieceB.Get()), m_TintPartA, m_TintPartB})
            TintMaterial(part, NuvroEngine::Color::red());
        return;
    }
    if (m_Hidden)
    {
        // Meshes and tints of the pieces are not updated while they are hidden; the next open
        // Refresh sets them. The model, texts, bars and slots below are filled in for both looks.
        ShowPieces(false);
        SwitchHiddenTextures();
    }
    else
    {
        ShowPieces(true);
        for (const Ref<NuvroEngine::MeshRenderer>& piece : {m_PieceC, m_ElementPiece, m_PieceB})
            TintMaterial(piece, NuvroEngine::Color::white());
        TintMaterial(m_TintPartA, m_Figure->CardColor);
        TintMaterial(m_TintPartB, m_Figure->CardColor);
        // A number outside its name table yields an empty name, which leaves only the prefix and
        // suffix as the path. If nothing loads there, ReplaceMesh keeps the old mesh.
        const std::string element = LowerCaseName(kElementNames, static_cast<int32_t>(std::size(kElementNames)), m_Figure->Element);
        const std::string series = LowerCaseName(kSeriesNames, static_cast<int32_t>(std::size(kSeriesNames)), m_Figure->Series);
        ReplaceMesh(m_ElementPiece, kElementPrefix + element + kElementSuffix);
        ReplaceMesh(m_PieceB, kSeriesPrefix + series + kSeriesSuffixB);
        ReplaceMesh(m_PieceC, kSeriesPrefix + series + kSeriesSuffixC);
    }
    PlaceModel();

    const std::string key = System::String::Utf8Of(m_Figure->DisplayNameKey);
    // A figure without a display name key shows its plain Name instead of a localized text.
    const Ref<System::String> name = Text(key.empty() ? System::String::Utf8Of(m_Figure->Name) : Game::Core::LocalizationService::GetText(key));
    m_TitleLabel->set_text(name);
    m_NameLabel->set_text(name);
    m_LevelLineLabel->set_text(Text(Game::Core::LocalizationService::GetText(kLevelWordKey) + kLevelSeparator + std::to_string(m_Level) + kLevelClosing));
    m_CardSprite->Sprite().SetSprite(System::String::Utf8Of(m_Figure->IconSpriteName));
    m_LevelNumberLabel->set_text(Text(std::to_string(m_Level)));

    // A fresh figure of the definition at the shown level.
    const Ref<FigureInstance> preview = ScriptRuntime::New<FigureInstance>(-1);
    // The level passed here decides what the preview holds, so it has to be loaded before the stat
    // bars and the ability list read it.
    preview->LoadFrom(Game::Figures::FigureFactory::CreateFigure(m_Figure, -1, m_Figure->Id, m_Level));
    for (int32_t i = 0; m_StatBars != nullptr && i < m_StatBars->Length(); ++i)
        (*m_StatBars)[i]->ShowFigure(preview);

    const Ref<FigureDefinition::EntryList>& entries = m_Figure->GetSortedAbilities();
    const Ref<Game::Core::AbilityCatalog> catalog = Game::Core::AssetRegistry::Instance()->AbilityCatalog();
    const Ref<FigureInstance::AbilityList> owned = preview->Abilities();
    // At most three entries are used, in their sorted order: entry 0 goes to slot 1 and entry 2 to
    // slot 3.
    for (int32_t i = 0; entries != nullptr && i < entries->Count() && i < 3; ++i)
    {
        const Ref<AbilityDefinition> ability = catalog->GetAbility((*entries)[i]->AbilityId);
        const bool has = ability != nullptr && owned != nullptr && owned->Contains(ability);
        // Null stands for a locked slot, used both for an ability the catalog does not return and
        // for one the preview does not hold at this level.
        SetAbilitySlot(has ? ability : nullptr, i + 1);
    }
    m_NameLabel->set_faceColor(NuvroEngine::Color32::op_Implicit(m_Figure->NameTextColor));
    m_NameLabel->set_outlineColor(NuvroEngine::Color32::op_Implicit(m_Figure->NameOutlineColor));
}

void FigureCardDisplay::SetAbilitySlot(Ref<AbilityDefinition> ability, int32_t slot)
{
    // Slots count from 1: slot 1 gives index 0, slot 2 gives 1, and any other number, such as 3 or
    // 7, gives 2.
    const int32_t index = slot == 1 ? 0 : slot == 2 ? 1 : 2;
    Sprite2D::Sprite& frame = (*m_AbilityFrames)[index]->Sprite();
    Sprite2D::Sprite& icon = (*m_AbilityIcons)[index]->Sprite();
    if (ability == nullptr)
    {
        frame.SetSprite(kLockedFrame);
        icon.SetSprite(kLockIcon);
        icon.SetScale(Sprite2D::Vector3{kLockedIconScale, kLockedIconScale, kLockedIconScale});
        return;
    }
    // An ability that meets none of the conditions below keeps this frame, but still shows its own
    // icon at full size.
    const char* name = kLockedFrame;
    // The first match wins, so the order sets the priority: an ability with a cast time of 1.5 and
    // a use limit of 2 gets kFrames[0], not kFrames[1].
    if (ability->CastTime() > 0.0f)
        name = kFrames[0];
    else if (ability->UseLimit() > 0)
        name = kFrames[1];
    else if (ability->Modifier() != nullptr && ability->Modifier()->Amount() > 0.0f)
        name = kFrames[2];
    frame.SetSprite(name);
    icon.SetSprite(System::String::Utf8Of(ability->IconName()));
    // A slot that was locked before still has kLockedIconScale on its icon, so the scale is put
    // back to 1.
    icon.SetScale(Sprite2D::Vector3{1.0f, 1.0f, 1.0f});
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::FigureCardDisplay, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureCardDisplay")
{
    using Game::Collection::FigureCardDisplay;
    c.Field("ModelAnchor", &FigureCardDisplay::m_ModelAnchor);
    c.Field("InfoPart", &FigureCardDisplay::m_InfoPart);
    c.Field("CardSprite", &FigureCardDisplay::m_CardSprite);
    c.Field("NameLabel", &FigureCardDisplay::m_NameLabel);
    c.Field("LevelNumberLabel", &FigureCardDisplay::m_LevelNumberLabel);
    c.Field("PieceC", &FigureCardDisplay::m_PieceC);
    c.Field("ElementPiece", &FigureCardDisplay::m_ElementPiece);
    c.Field("PieceB", &FigureCardDisplay::m_PieceB);
    c.Field("TintPartA", &FigureCardDisplay::m_TintPartA);
    c.Field("TintPartB", &FigureCardDisplay::m_TintPartB);
    c.Field("ExtraPart", &FigureCardDisplay::m_ExtraPart);
    c.Field("DetailsRoot", &FigureCardDisplay::m_DetailsRoot);
    c.Field("TitleLabel", &FigureCardDisplay::m_TitleLabel);
    c.Field("LevelLineLabel", &FigureCardDisplay::m_LevelLineLabel);
    c.Field("StatBars", &FigureCardDisplay::m_StatBars);
    c.Field("AbilityFrames", &FigureCardDisplay::m_AbilityFrames);
    c.Field("AbilityIcons", &FigureCardDisplay::m_AbilityIcons);
    c.Field("HiddenObjects", &FigureCardDisplay::m_HiddenObjects);
    c.Field("HiddenRenderers", &FigureCardDisplay::m_HiddenRenderers);
    c.Field("ModelView", &FigureCardDisplay::m_ModelView);
    c.Field("Hidden", &FigureCardDisplay::m_Hidden);
    c.Field("AltTextures", &FigureCardDisplay::m_AltTextures);
    // Writing Figure or Level as a field changes the value alone, while set_Figure and set_Level
    // also clear the hidden look and redraw.
    c.Field("Figure", &FigureCardDisplay::m_Figure);
    c.Field("Level", &FigureCardDisplay::m_Level);
    c.Method("ctor", &FigureCardDisplay::ctor);
    c.Method("Setup", &FigureCardDisplay::Setup);
    c.Method("get_Figure", &FigureCardDisplay::Figure);
    c.Method("set_Figure", &FigureCardDisplay::SetFigure);
    c.Method("get_Level", &FigureCardDisplay::Level);
    c.Method("set_Level", &FigureCardDisplay::SetLevel);
    c.Method("Clear", &FigureCardDisplay::Clear);
    c.Method("get_ModelView", &FigureCardDisplay::ModelView);
    c.Method("set_ModelView", &FigureCardDisplay::SetModelView);
    c.Method("SetAbilitySlot", &FigureCardDisplay::SetAbilitySlot);
    c.Method("Refresh", &FigureCardDisplay::Refresh);
}
