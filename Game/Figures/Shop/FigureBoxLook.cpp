// The figure box's look: tinted box parts, box meshes by shape number, the figure's model,
// the texts of front and back, the ability rows and the art variants.

#include <string>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/FigureFactory.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/PlayerDataSources.h"
#include "Game/Figures/Shop/BlindBoxShelves.h"
#include "Game/Figures/Shop/FigureBox.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Mesh.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Texture.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Figures::Shop
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

namespace
{
// Languages whose figure names keep their own letter case on the front.
constexpr Game::Core::GameLanguage kKeepCaseLanguages[] = {static_cast<Game::Core::GameLanguage>(154), static_cast<Game::Core::GameLanguage>(184)};
// One bit of the label's style flags. ShowFigure adds it with a bitwise or, so styles already set
// on the label stay and a repeated call changes nothing.
constexpr int32_t kUpperCaseStyle = 16;

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Colours a part through its renderer's material, without the shelves. A part that is unset or has
// no renderer is skipped, so callers need not check.
void SetPartColour(const Ref<GameObject>& part, NuvroEngine::Color colour)
{
    if (part.Get() == nullptr)
        return;
    if (Ref<NuvroEngine::Renderer> renderer = part->GetComponent<NuvroEngine::Renderer>(); renderer.Get() != nullptr)
        renderer->material()->SetColor(Text(BoxTintCache::kColourProperty), colour);
}

// Goes through the shelves' TintRenderer when there are shelves. A box shown without them is
// coloured directly.
void TintPart(const Ref<GameObject>& part, NuvroEngine::Color colour, const Ref<BlindBoxShelves>& shelves)
{
    if (part.Get() == nullptr)
        return;
    if (shelves.Get() == nullptr)
    {
        SetPartColour(part, colour);
        return;
    }
    if (Ref<NuvroEngine::Renderer> renderer = part->GetComponent<NuvroEngine::Renderer>(); renderer.Get() != nullptr)
        shelves->TintRenderer(renderer, colour);
}

// Copies the mesh of the resource at the path into the part; a missing resource leaves
// the part's mesh.
void CopyMesh(const Ref<GameObject>& part, const std::string& path)
{
    if (part.Get() == nullptr)
        return;
    Ref<GameObject> source = NuvroEngine::Resources::Load<GameObject>(Text(path));
    if (source.Get() == nullptr)
        return;
    // The copy serves just to reach its mesh filter and is destroyed below, even when one of the
    // two filters is missing. sharedMesh hands over the asset's own mesh, which outlives the copy.
    Ref<GameObject> copy = NuvroEngine::Object::Instantiate(source);
    Ref<NuvroEngine::MeshFilter> from = copy->GetComponent<NuvroEngine::MeshFilter>();
    Ref<NuvroEngine::MeshFilter> to = part->GetComponent<NuvroEngine::MeshFilter>();
    if (from.Get() != nullptr && to.Get() != nullptr)
        to->set_mesh(from->sharedMesh().Get());
    NuvroEngine::Object::Destroy(copy.Get());
}

void ShowSprite(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, const Ref<System::String>& name, float scale)
{
    if (sprite.Get() == nullptr)
        return;
    sprite->Sprite().SetSprite(System::String::Utf8Of(name));
    sprite->Sprite().SetScale({scale, scale, scale});
}

void SetText(const Ref<RichText::RichTextBase>& label, const std::string& text)
{
    if (label.Get() != nullptr)
        label->set_text(Text(text));
}

// Turns colour channels from the range 0 to 1 into bytes, so 1.0 becomes 255, as the text colour
// setters take them.
NuvroEngine::Color32 Bytes(NuvroEngine::Color colour)
{
    return NuvroEngine::Color32::op_Implicit(colour);
}

// The definition's name as players read it: its plain name without a name key, else the
// key's text in the figure-name table.
std::string FigureName(const FigureDefinition& shown)
{
    const std::string key = System::String::Utf8Of(shown.DisplayNameKey);
    if (key.empty())
        return System::String::Utf8Of(shown.Name);
    return Game::Core::LocalizationService::GetText(key, FigureBox::kFigureNameTable);
}
} // namespace

// Accessories and figures load their content first and then go on the hook, and other kinds go
// straight to the hook. A display-only figure box stops after looking up its definition, so it
// gets neither a figure nor a hook here.
void FigureBox::Start()
{
    if (kind == FigureBoxKind::Accessory)
    {
        Ref<Game::Items::ItemDefinition> item = PlayerDataSources::Current().GetItem(entry->accessoryId);
        accessoryItem = NuvroEngine::CastTo<Game::Items::LoadoutItem>(item.Get());
        // An item that exists but is of another type raises an exception. An id without an item
        // passes as null, and ShowItemModel then logs the error.
        if (item.Get() != nullptr && accessoryItem.Get() == nullptr)
            ScriptRuntime::RaiseCorlibException("System", "InvalidCastException", "Specified cast is not valid.");
        ShowItemModel(accessoryItem);
    }
    else if (kind == FigureBoxKind::Figure)
    {
        definition = PlayerDataSources::Current().GetFigure(entry->figureId);
        if (displayOnly)
            return;
        ShowFigure(definition, false);
        if (isBlindBox)
            ApplyArtVariant();
        else
            ApplyStandardArt();
    }
    SetUpHook();
}

// Builds the whole look from one definition: tint, meshes, model, texts, prices and ability rows.
// The entry must be set, as it supplies the id, level and label. Returning early, for want of a
// definition or a model path, leaves the definition field and all the texts untouched.
void FigureBox::ShowFigure(Ref<FigureDefinition> shown, bool keepExtra)
{
    if (kind != FigureBoxKind::Figure)
        return;
    if (shown.Get() == nullptr)
    {
        // Plain red makes a box without a definition stand out in the scene. Unset parts are
        // skipped by SetPartColour.
        for (const Ref<GameObject>* part : {&innerPart, &sidePart, &shellPart, &colourPartA, &colourPartB})
            SetPartColour(*part, NuvroEngine::Color::red());
        NuvroEngine::Debug::LogError(Text(kNoDefinitionError + System::String::Utf8Of(gameObject()->name())));
        return;
    }
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    TintPart(colourPartA, shown->CardColor, shelves);
    TintPart(colourPartB, shown->CardColor, shelves);

    // Built with the entry's level, this instance decides further down which abilities count as
    // unlocked.
    displayFigure = ScriptRuntime::New<FigureInstance>(FigureFactory::CreateFigure(shown, -1, entry->figureId, entry->level));

    CopyMesh(innerPart, kInnerMeshPrefix + std::to_string(shown->InnerShape) + kInnerMeshSuffix);
    // Side and shell both take their number from OuterShape, so the two always belong together.
    // For shape 2 the paths differ in nothing but their suffix.
    CopyMesh(sidePart, kOuterMeshPrefix + std::to_string(shown->OuterShape) + kSideMeshSuffix);
    CopyMesh(shellPart, kOuterMeshPrefix + std::to_string(shown->OuterShape) + kShellMeshSuffix);

    std::string modelPath = System::String::Utf8Of(shown->DisplayPrefabName);
    // A definition without a prefab name borrows the one of figure 0. If that is empty too, the
    // method ends here and texts, prices and abilities are not filled.
    if (modelPath.empty())
        if (Ref<FigureDefinition> first = PlayerDataSources::Current().GetFigure(0); first.Get() != nullptr)
            modelPath = System::String::Utf8Of(first->DisplayPrefabName);
    if (modelPath.empty())
        return;
    if (modelMount.Get() != nullptr)
    {
        // The mount is hidden and serves as a marker for the place and rotation of the real model.
        modelMount->gameObject()->SetActive(false);
        // The earlier model goes first, so showing another figure in the same box does not stack
        // two models.
        if (model.Get() != nullptr)
            NuvroEngine::Object::Destroy(model.Get());
        model = nullptr;
        Ref<NuvroEngine::Object> resource = NuvroEngine::Resources::Load(Text(modelPath));
        Ref<GameObject> prefab = NuvroEngine::CastTo<GameObject>(resource.Get());
        // A missing resource and one that is not a game object end in the same error. The texts
        // and abilities are still filled, just without a model.
        if (prefab.Get() == nullptr)
        {
            NuvroEngine::Debug::LogError(Text(kNoModelError + modelPath));
        }
        else
        {
            model = NuvroEngine::Object::Instantiate(prefab);
            Ref<NuvroEngine::Transform> placed = model->transform();
            // The model becomes a sibling of the mount. As its child it would be hidden along with
            // it.
            placed->SetParent(modelMount->parent(), false);
            placed->set_localPosition(shown->DisplayPosition);
            // The angles are added axis by axis before the quaternion is built: a mount turned by
            // (0, 180, 0) and a DisplayRotation of (0, 15, 0) give (0, 195, 0).
            placed->set_localRotation(NuvroEngine::Quaternion::Euler(modelMount->rotation().eulerAngles() + shown->DisplayRotation));
            placed->set_localScale(shown->DisplayScale);
            // The search includes inactive children, so an extra that is switched off in the
            // prefab is found as well.
            if (Ref<FigureModelExtra> extra = model->GetComponentInChildren<FigureModelExtra>(true); extra.Get() != nullptr)
            {
                modelExtra = extra->gameObject();
                if (!keepExtra)
                    modelExtra->SetActive(false);
            }
        }
    }

    const std::string name = FigureName(*shown.Get());
    SetText(frontNameText, name);
    const Game::Core::GameLanguage language = Game::Core::LocalizationService::Language();
    // Upper case is a style on the label and the text itself keeps its letters. The back's name,
    // set from the same string, gets no such style.
    if (frontNameText.Get() != nullptr && language != kKeepCaseLanguages[0] && language != kKeepCaseLanguages[1])
        frontNameText->set_fontStyle(frontNameText->fontStyle() | kUpperCaseStyle);
    SetText(frontLevelText, Game::Core::LocalizationService::GetText(kLevelCaptionKey) + kLevelSeparator + std::to_string(entry->level) + kLevelEnding);

    if (shelves.Get() != nullptr && frontNameText.Get() != nullptr)
    {
        shelves->TintText(frontNameText, Bytes(shown->NameTextColor), Bytes(shown->NameOutlineColor));
        if (!displayOnly)
            StartCoroutine(ReapplyTextColours(shown));
    }

    if (!displayOnly)
    {
        std::string objectName = System::String::Utf8Of(gameObject()->name());
        // A label from an earlier call is cut off before the new one is added. The name is
        // replaced that way instead of growing with each call.
        if (const size_t opening = objectName.find(kNameOpening); opening != std::string::npos)
            objectName.erase(opening);
        gameObject()->set_name(Text(objectName + kNameOpening + System::String::Utf8Of(entry->LabelName()) + kNameClosing));
        // HideModel and ShowModel work on this list, so it has to follow the current model.
        // Without a model it stays empty and they have nothing to switch. Renderers on inactive
        // children are collected too.
        modelRenderers->Clear();
        if (model.Get() != nullptr)
            model->GetComponentsInChildren<NuvroEngine::Renderer>(true, modelRenderers);
    }

    ShowSprite(figureSprite, shown->IconSpriteName, 1.0f);
    SetText(backNameText, name);
    SetText(backLevelText, std::to_string(entry->level));

    FillPrices(*entry.Get(), *shown.Get());

    if (shown->Abilities.Get() != nullptr)
    {
        // At most kAbilityRows abilities have a place on the back, and further ones in the
        // definition are not shown.
        const int32_t rows = shown->Abilities->Count() < kAbilityRows ? shown->Abilities->Count() : kAbilityRows;
        for (int32_t row = 0; row < rows; ++row)
        {
            const Ref<FigureAbilityEntry>& listed = (*shown->Abilities.Get())[row];
            Ref<Game::Abilities::AbilityDefinition> ability = listed.Get() != nullptr ? PlayerDataSources::Current().GetAbility(listed->AbilityId) : nullptr;
            // A locked ability is treated like an unknown one: SetAbilityIcon gets null and draws
            // the lock.
            if (ability.Get() != nullptr && !displayFigure->IsAbilityUnlocked(ability))
                ability = nullptr;
            // Rows count from 0 and slots from 1, so row 0 fills slot 1.
            SetAbilityIcon(ability, row + 1);
        }
    }

    if (backNameText.Get() != nullptr)
    {
        backNameText->set_faceColor(Bytes(shown->NameTextColor));
        backNameText->set_outlineColor(Bytes(shown->NameOutlineColor));
    }
    definition = shown;
}

// Repeats the front's text colours once the frame has ended. The definition is passed by value
// because the coroutine outlives the call that started it, and a reference could dangle by then.
ScriptRuntime::IEnumerator FigureBox::ReapplyTextColours(Ref<FigureDefinition> shown)
{
    co_yield ScriptRuntime::New<NuvroEngine::WaitForEndOfFrame>();
    // The shelves are looked up again because they may have gone during the wait.
    Ref<BlindBoxShelves> shelves = BlindBoxShelves::get_Instance();
    if (shelves.Get() == nullptr)
        co_return;
    if (frontNameText.Get() != nullptr)
        shelves->TintText(frontNameText, Bytes(shown->NameTextColor), Bytes(shown->NameOutlineColor));
    // The level line gets its white face and black outline here and not in ShowFigure itself.
    if (frontLevelText.Get() != nullptr)
        shelves->TintText(frontLevelText, Bytes(NuvroEngine::Color::white()), Bytes(NuvroEngine::Color::black()));
}

// No item, an item of another type and a missing model resource all end in the same error, and
// accessoryItem then keeps its value.
void FigureBox::ShowItemModel(Ref<Game::Items::ItemDefinition> item)
{
    if (kind != FigureBoxKind::Accessory)
        return;
    Ref<Game::Items::LoadoutItem> accessory = NuvroEngine::CastTo<Game::Items::LoadoutItem>(item.Get());
    Ref<GameObject> prefab;
    if (accessory.Get() != nullptr)
        prefab = NuvroEngine::Resources::Load<GameObject>(accessory->ModelPath);
    if (prefab.Get() == nullptr)
    {
        NuvroEngine::Debug::LogError(Text(kNoItemModelError + System::String::Utf8Of(gameObject()->name())));
        return;
    }
    model = NuvroEngine::Object::Instantiate(prefab);
    // Here the mount is the parent itself, since it is not hidden as it is for a figure.
    if (modelMount.Get() != nullptr)
        model->transform()->SetParent(modelMount, false);
    accessoryItem = item;
}

void FigureBox::SetAbilityIcon(Ref<Game::Abilities::AbilityDefinition> ability, int32_t slot)
{
    // Slots run from 1 to kAbilityRows and anything else is ignored. The check is against the
    // constant, so both sprite arrays, where present, must hold that many entries.
    if (slot < 1 || slot > kAbilityRows)
        return;
    // A missing array gives a null sprite, which ShowSprite skips.
    const Ref<Sprite2DToolkit::SpriteComponent> category = abilityCategorySprites.Get() != nullptr ? (*abilityCategorySprites.Get())[slot - 1] : nullptr;
    const Ref<Sprite2DToolkit::SpriteComponent> icon = abilitySprites.Get() != nullptr ? (*abilitySprites.Get())[slot - 1] : nullptr;
    if (ability.Get() == nullptr)
    {
        ShowSprite(category, Text(kLockedCategorySprite), 1.0f);
        ShowSprite(icon, Text(kLockSprite), 0.8f);
        return;
    }
    // The damage share marks a damaging ability, a second number a multi-part one, an
    // extra effect's chance an effect ability.
    const char* categoryName = kLockedCategorySprite;
    // The first match wins: an ability with both a damage share and an extra effect shows as
    // damaging. One that matches nothing keeps the locked category sprite but still shows its own
    // icon.
    if (ability->ShareFraction() > 0.0f)
        categoryName = kDamageCategorySprite;
    else if (ability->SecondNumberMinimum() > 0)
        categoryName = kSecondCategorySprite;
    else if (ability->Extra().Get() != nullptr && ability->Extra()->Chance > 0.0f)
        categoryName = kEffectCategorySprite;
    ShowSprite(category, Text(categoryName), 1.0f);
    ShowSprite(icon, ability->IconName(), 1.0f);
}

void FigureBox::ShowObjects(const Ref<ObjectList>& objects, bool shown)
{
    if (objects.Get() == nullptr)
        return;
    for (const Ref<GameObject>& object : *objects.Get())
        if (object.Get() != nullptr)
            object->SetActive(shown);
}

// Changes the main texture on each renderer whose current texture passes the marker test below.
// Null renderers are skipped.
void FigureBox::SwapArtTextures(const Ref<RendererArray>& renderers, bool blindBoxArt)
{
    if (renderers.Get() == nullptr || renderers->Length() == 0)
        return;
    const std::string path = std::string(blindBoxArt ? kBlindBoxArtPrefix : kStandardArtPrefix) + Sprite2D::PlatformSuffix();
    for (const Ref<NuvroEngine::Renderer>& renderer : *renderers.Get())
    {
        if (renderer.Get() == nullptr)
            continue;
        Ref<NuvroEngine::Material> material = renderer->material();
        Ref<NuvroEngine::Texture> current = material->mainTexture();
        const bool marked = current.Get() != nullptr && System::String::Utf8Of(current->name()).find(kArtMarker) != std::string::npos;
        // With blindBoxArt true, textures whose name holds the marker are replaced. With false it
        // is those without the marker, and a material that has no texture counts as unmarked.
        if (marked == blindBoxArt)
        {
            Ref<NuvroEngine::Texture> art = NuvroEngine::Resources::Load<NuvroEngine::Texture>(Text(path));
            // If the art cannot be loaded, the current texture stays.
            if (art.Get() != nullptr)
                material->set_mainTexture(art.Get());
        }
    }
}

// artFlag picks which textures are swapped, while the objects are switched the same way for either
// value.
void FigureBox::ApplyArtVariant()
{
    SwapArtTextures(artRenderers, artFlag);
    ShowObjects(blindBoxObjects, true);
    ShowObjects(standardObjects, false);
}

// The reverse of the object switching in ApplyArtVariant. Textures are not touched here.
void FigureBox::ApplyStandardArt()
{
    ShowObjects(blindBoxObjects, false);
    ShowObjects(standardObjects, true);
}
} // namespace Game::Figures::Shop
