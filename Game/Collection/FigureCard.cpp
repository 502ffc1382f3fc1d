/*
 * Draws one card that is bound either to an owned figure or to a bare definition; binding one
 * clears the other. The setters switch the binding, show or hide the parts that belong to it and,
 * for an owned figure, attach RefreshInstance to its change event so that later changes redraw the
 * card. m_Subscribed records whether that handler is attached, and enabling, disabling and
 * destroying the card rely on it too. Toolkit parts not given directly have to be filled in by
 * Awake before the first non-null binding, because the drawing code uses them without a test.
 */
#include "Game/Collection/FigureCard.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Figures/PlayerData.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Collection
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

namespace
{
void SetShown(const FigureCard::GameObjectRef& part, bool shown)
{
    // A missing part raises the null reference; a destroyed one is the engine's to report.
    part->SetActive(shown);
}

NuvroEngine::Vector3 Offset(NuvroEngine::Vector3 position, NuvroEngine::Vector3 offset)
{
    return NuvroEngine::Vector3{position.x + offset.x, position.y + offset.y, position.z + offset.z};
}
} // namespace

void FigureCard::Subscribe()
{
    // The flag keeps the handler from being added twice, which would redraw the card twice per
    // change.
    if (m_Subscribed || m_Instance.Get() == nullptr)
        return;
    m_Instance->add_Changed(FigureInstance::ChangedHandler(this, &FigureCard::RefreshInstance));
    m_Subscribed = true;
}

void FigureCard::Unsubscribe()
{
    if (!m_Subscribed)
        return;
    // The handler built here has to match the one Subscribe added, so both name the same object
    // and method. m_Instance must still be the figure subscribed to, which is why the setters call
    // this before they replace it.
    m_Instance->remove_Changed(FigureInstance::ChangedHandler(this, &FigureCard::RefreshInstance));
    m_Subscribed = false;
}

void FigureCard::SetInstance(Ref<FigureInstance> figure)
{
    // The mode is compared as well because m_Instance is also null while a definition is bound:
    // SetInstance(null) must then still go on and drop the definition.
    if (m_InstanceMode && figure.Get() == m_Instance.Get())
        return;
    Unsubscribe();
    m_InstanceMode = true;
    m_Instance = figure;
    m_Definition = nullptr;
    // A null figure only unbinds; the card's parts keep what they last showed.
    if (figure.Get() == nullptr)
        return;
    Subscribe();
    // RefreshInstance does not touch the count badge, so one left from a stack is hidden here.
    SetShown(m_CountBadge, false);
    RefreshInstance();
    m_IsStack = false;
}

void FigureCard::HideFigureParts()
{
    // These are the parts RefreshInstance fills for an owned figure. Nothing updates them while a
    // definition is bound, so they would go on showing the previous figure's values.
    SetShown(m_LevelTextObject, false);
    SetShown(m_XpBarBackground, false);
    SetShown(m_XpBarObject, false);
    SetShown(m_FavouriteStar, false);
    SetShown(m_EquippedIconObject, false);
    SetShown(m_EquippedIconFrame, false);
}

void FigureCard::SetDefinition(Ref<FigureDefinition> definition)
{
    // In instance mode m_Definition is null, so without the mode test a null definition would look
    // unchanged and the old figure would stay bound and subscribed.
    if (!m_InstanceMode && definition.Get() == m_Definition.Get())
        return;
    m_InstanceMode = false;
    m_Definition = definition;
    Unsubscribe();
    m_Instance = nullptr;
    if (definition == nullptr)
        return;
    m_Picture->SetSprite(definition->SpriteId());
    HideFigureParts();
    SetShown(m_NewBadge, false);
    SetShown(m_CountBadge, false);
    m_IsStack = false;
}

void FigureCard::SetStack(Ref<FigureDefinition> definition, int32_t count)
{
    if (definition.Get() == m_Definition.Get())
    {
        UpdateNewBadge(definition);
        return;
    }
    m_InstanceMode = false;
    m_Definition = definition;
    Unsubscribe();
    m_Instance = nullptr;
    if (definition == nullptr)
        return;
    UpdateNewBadge(definition);
    m_Picture->SetSprite(definition->SpriteId());
    HideFigureParts();
    SetShown(m_CountBadge, true);
    m_CountText->SetText(std::to_string(count));
    m_IsStack = true;
}

void FigureCard::SetState(int32_t state)
{
    // The state is independent of the binding: none of the setters above alters it, so it carries
    // over when the card is given another figure.
    m_State = state;
    UpdateStateVisuals();
}

void FigureCard::UpdateNewBadge(Ref<FigureDefinition> definition)
{
    bool unseen = false;
    // Copies are matched by definition Id rather than by reference, and empty entries or figures
    // without a definition are skipped. One unseen copy among three is enough to show the badge;
    // with no copy at all it is hidden.
    for (Ref<FigureInstance>& owned : *Game::Figures::PlayerData::Instance()->CollectionB().Get())
        if (owned != nullptr && owned->Definition != nullptr && owned->Definition->Id == definition->Id && !owned->IsSeen())
            unseen = true;
    SetShown(m_NewBadge, unseen);
}

void FigureCard::RefreshInstance()
{
    if (m_Instance.Get() == nullptr)
        return;
    FigureInstance& figure = *m_Instance.Get();
    FigureDefinition& definition = *figure.Definition.Get();
    m_Picture->SetSprite(definition.SpriteId());

    SetShown(m_LevelTextObject, true);
    const int32_t level = figure.ValueA();
    std::string text = Game::Core::LocalizationService::GetText(kLevelPrefixKey);
    text += kLevelSeparator;
    text += std::to_string(level);
    m_LevelText->SetText(std::move(text));
    const Game::Figures::LootTable* levels = figure.Progression.Get();
    // With a table of 10 entries, level 9 is white and level 10 takes the accent colour. Without a
    // table the count is 0, so a level of 0 or more takes the accent colour.
    m_LevelText->SetColor(level < (levels != nullptr ? levels->Count() : 0) ? kWhite : kAccentColor);

    SetShown(m_XpBarBackground, true);
    SetShown(m_XpBarObject, true);
    // At the maximum level the bar is full whatever the progress says. Below it, a bar length of
    // 80 and a progress of 0.25 give 20.
    m_XpBar->SetLength(figure.IsMaxLevel() ? m_BarLength : m_BarLength * figure.GetLevelProgress());

    const bool favourite = figure.IsFavourite();
    SetShown(m_FavouriteStar, favourite);

    const int32_t worn = figure.ValueB();
    // A worn number of 0 or less skips the lookup, so the icon is hidden without an error being
    // logged.
    Ref<Game::Figures::FigurePaint> skin = worn > 0 ? definition.FindAbilityByIndex(worn) : nullptr;
    if (worn > 0 && skin == nullptr)
    {
        // A worn number the definition does not list is a data error: the card shows no
        // icon rather than stopping the redraw.
        NuvroEngine::Debug::LogError(System::String::New(kMissingSkinError + definition.Name->ToUtf8() + " (" + std::to_string(worn) + ")"));
    }
    SetShown(m_EquippedIconObject, skin != nullptr);
    SetShown(m_EquippedIconFrame, skin != nullptr);
    if (skin != nullptr)
    {
        m_EquippedIcon->SetSprite(skin->IconSpriteName->ToUtf8());
        if (m_StarTransform == nullptr)
        {
            // The three transforms are looked up once; they stay with their objects.
            m_StarTransform = m_FavouriteStar->transform();
            m_IconTransform = m_EquippedIconObject->transform();
            m_IconFrameTransform = m_EquippedIconFrame->transform();
        }
        const NuvroEngine::Vector3 star = m_StarTransform->position();
        // The icon takes the star's own place, which is free while the star is hidden. For a
        // favourite it moves down: a star at (10, 50, 0) puts the icon at (10, 29, 0) and its
        // frame at (10, 29, 1).
        const NuvroEngine::Vector3 icon = favourite ? Offset(star, kFavouriteIconOffset) : star;
        m_IconTransform->set_position(icon);
        m_IconFrameTransform->set_position(Offset(icon, kIconFrameOffset));
    }

    SetShown(m_NewBadge, !figure.IsSeen());
}

void FigureCard::UpdateStateVisuals()
{
    // Everything is first put back to the neutral look, so the result does not depend on the
    // previous state. A state other than 1 or 2 stays neutral.
    SetShown(m_Overlay, false);
    SetShown(m_TeamMark, false);
    m_Picture->SetColor(kWhite);
    if (m_State == 2)
    {
        m_Picture->SetColor(kBlack);
        SetShown(m_Overlay, true);
    }
    else if (m_State == 1)
        SetShown(m_TeamMark, true);
}

void FigureCard::Awake()
{
    // A part given directly wins over its component; when both are missing the pointer stays null.
    if (m_Picture == nullptr && m_PictureComponent != nullptr)
        m_Picture = &m_PictureComponent->Sprite();
    if (m_XpBar == nullptr && m_XpBarComponent != nullptr)
        m_XpBar = &m_XpBarComponent->Bar();
    if (m_LevelText == nullptr && m_LevelTextComponent != nullptr)
        m_LevelText = &m_LevelTextComponent->Text();
    if (m_EquippedIcon == nullptr && m_EquippedIconComponent != nullptr)
        m_EquippedIcon = &m_EquippedIconComponent->Sprite();
    if (m_CountText == nullptr && m_CountTextComponent != nullptr)
        m_CountText = &m_CountTextComponent->Text();
    SetShown(m_Overlay, false);
    SetShown(m_NewBadge, false);
}

void FigureCard::OnEnable()
{
    // A card enabled before its first binding has nothing to follow, and one bound while disabled
    // was already subscribed and drawn by SetInstance.
    if (m_Instance.Get() == nullptr || m_Subscribed)
        return;
    Subscribe();
    // Changes made while the card was unsubscribed caused no redraw, so it catches up here.
    RefreshInstance();
}

void FigureCard::OnDisable()
{
    // m_Instance is kept, so that OnEnable can subscribe to the same figure again.
    Unsubscribe();
}

void FigureCard::OnDestroy()
{
    // After OnDisable this does nothing, since m_Subscribed is already false. If the handler were
    // still attached, the figure would go on calling a destroyed card.
    Unsubscribe();
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::FigureCard, Game::Collection::CollectionCard, "Game.Collection.dll", "Game.Collection", "FigureCard")
{
    using Game::Collection::FigureCard;
    c.Field("teamMark", &FigureCard::m_TeamMark);
    c.Field("xpBarBackground", &FigureCard::m_XpBarBackground);
    // This name stands for the bar's game object, which is shown and hidden; "xpBarFill" below is
    // the component that holds the bar whose length is set.
    c.Field("xpBar", &FigureCard::m_XpBarObject);
    c.Field("levelText", &FigureCard::m_LevelTextObject);
    c.Field("overlay", &FigureCard::m_Overlay);
    c.Field("favouriteStar", &FigureCard::m_FavouriteStar);
    c.Field("equippedIcon", &FigureCard::m_EquippedIconObject);
    c.Field("equippedIconFrame", &FigureCard::m_EquippedIconFrame);
    c.Field("newBadge", &FigureCard::m_NewBadge);
    c.Field("BarLength", &FigureCard::m_BarLength);
    c.Field("countBadge", &FigureCard::m_CountBadge);
    c.Field("instanceMode", &FigureCard::m_InstanceMode);
    c.Field("state", &FigureCard::m_State);
    c.Field("isStack", &FigureCard::m_IsStack);
    c.Field("instance", &FigureCard::m_Instance);
    c.Field("definition", &FigureCard::m_Definition);
    c.Field("starTransform", &FigureCard::m_StarTransform);
    c.Field("iconTransform", &FigureCard::m_IconTransform);
    c.Field("iconFrameTransform", &FigureCard::m_IconFrameTransform);
    c.Field("picture", &FigureCard::m_PictureComponent);
    c.Field("xpBarFill", &FigureCard::m_XpBarComponent);
    c.Field("levelLabel", &FigureCard::m_LevelTextComponent);
    c.Field("equippedIconSprite", &FigureCard::m_EquippedIconComponent);
    c.Field("countLabel", &FigureCard::m_CountTextComponent);
    c.Method("ctor", &FigureCard::ctor);
    c.Method("SetInstance", &FigureCard::SetInstance);
    c.Method("SetDefinition", &FigureCard::SetDefinition);
    c.Method("SetStack", &FigureCard::SetStack);
    c.Method("get_Instance", &FigureCard::Instance);
    // The property setter is the same function as SetInstance, so assigning the property also
    // subscribes and redraws. By contrast, set_IsStack only stores its flag.
    c.Method("set_Instance", &FigureCard::SetInstance);
    c.Method("get_Definition", &FigureCard::Definition);
    c.Method("set_Definition", &FigureCard::SetDefinition);
    c.Method("get_State", &FigureCard::State);
    c.Method("set_State", &FigureCard::SetState);
    c.Method("get_IsStack", &FigureCard::IsStack);
    c.Method("set_IsStack", &FigureCard::SetIsStack);
    c.Method("RefreshInstance", &FigureCard::RefreshInstance);
    c.Method("UpdateNewBadge", &FigureCard::UpdateNewBadge);
    c.Method("UpdateStateVisuals", &FigureCard::UpdateStateVisuals);
    c.Method("Awake", &FigureCard::Awake);
    c.Method("OnEnable", &FigureCard::OnEnable);
    c.Method("OnDisable", &FigureCard::OnDisable);
    c.Method("OnDestroy", &FigureCard::OnDestroy);
}
