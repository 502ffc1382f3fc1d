/*
 * Shows one figure at a time on a detail page: labels, icons, level bar, stat bars and a 3D model
 * on a turntable. Show is the main entry. It swaps the figure, the list the arrows browse and the
 * player data, moving event subscriptions along with each, then Refresh fills the widgets and
 * SpawnModel takes a model from the object pool. Click handlers live only between OnEnable and
 * OnDisable, while the figure and player data subscriptions last until they are replaced or the
 * page is destroyed. The figure, model, tooltip and cached default textures are shared state, and
 * SpawnModel does nothing while a model is held, so DespawnModel has to run before a different
 * figure is spawned. The end of the code registers both classes with the script runtime.
 */
#include "Game/Collection/FigureDetailPage.h"

#include <string>
#include <utility>

#include "Game/Collection/CollectionServices.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Core/Ui/GameCamera.h"
#include "Game/Figures/Hub/LoadoutHubScreen.h"
#include "Game/FrontEnd/Popups/PopupWidget.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Input.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"

namespace Game::Collection
{
using Game::Figures::FigureDefinition;
using Game::Figures::FigureModel;
using Game::Figures::PlayerData;
using ScriptRuntime::Ref;

namespace
{
// Sprite names by type (0-6) and by class (0-5).
constexpr const char* kTypeSprites[] = {"detail_type_0", "detail_type_1", "detail_type_2", "detail_type_3", "detail_type_4", "detail_type_5", "detail_type_none"};
constexpr const char* kClassSprites[] = {"detail_class_0", "detail_class_1", "detail_class_2", "detail_class_3", "detail_class_4", "detail_class_5"};

// Sound is optional here: with no player instance the request is dropped silently, so callers need
// no check of their own. The group defaults to effects, and only the greeting in SpawnModel passes
// the voice group.
void PlayPageSound(const std::string& name, Game::Core::SoundGroup group = Game::Core::SoundGroup::EffectsGroup)
{
    if (Game::Core::ISoundPlayer* sounds = Game::Core::ISoundPlayer::Instance(); sounds != nullptr)
    {
        Game::Core::SoundPlayRequest request;
        request.name = name;
        request.group = group;
        sounds->Play(request);
    }
}

void SetLabel(const FigureDetailPage::TextRef& label, const std::string& text)
{
    if (label != nullptr)
        label->set_text(System::String::New(text));
}

// SetSprite gets the sprite's own collection back, so the name is looked up in the atlas already
// assigned. A missing collection or an empty name leaves the current picture in place.
void ShowNamedSprite(const FigureDetailPage::SpriteRef& sprite, const char* name)
{
    if (sprite != nullptr && sprite->Sprite().Collection() != nullptr && name != nullptr && *name != '\0')
        sprite->Sprite().SetSprite(sprite->Sprite().Collection(), name);
}

void SetItemEnabled(const FigureDetailPage::ItemRef& item, bool on)
{
    if (item != nullptr)
        item->Item().SetEnabled(on);
}
} // namespace

// The range check keeps the read inside the seven-entry table; index 6 is the last valid one.
const char* FigureDetailPage::TypeSprite(int32_t type) { return type >= 0 && type <= 6 ? kTypeSprites[type] : ""; }

// Valid classes run from 0 to 5, one fewer than the types above, so the two limits must not be
// swapped or shared.
const char* FigureDetailPage::ClassSprite(int32_t figureClass) { return figureClass >= 0 && figureClass <= 5 ? kClassSprites[figureClass] : ""; }

// Lights stars from the left: a bonus of 2 switches on the first two and switches off the third.
// The stars <= 3 test matters because a bonus of 4 would otherwise light all three; instead any
// value outside 1 to 3, and a null figure, shows none.
void StarRow::Show(FigureRef figure)
{
    const int32_t stars = figure != nullptr ? figure->get_Bonus() : 0;
    const ScriptRuntime::Ref<NuvroEngine::GameObject> parts[] = {m_First, m_Second, m_Third};
    for (int32_t i = 0; i < 3; ++i)
        if (parts[i] != nullptr)
            parts[i]->SetActive(stars >= 1 && stars <= 3 && i < stars);
}

void FigureDetailPage::ctor()
{
    m_FullBarLength = kFullBarLength;
    // SpawnModel and ApplySkinTexture use the cache without a null check, so it has to exist
    // before either can run.
    m_TextureCache = ScriptRuntime::New<System::Collections::Generic::Dictionary<Ref<System::String>, TextureRef>>();
}

void FigureDetailPage::Start()
{
    // The camera is looked up once, through the type button's object, and Update later uses it to
    // turn mouse positions into world points.
    if (m_TypeButton != nullptr)
        m_UiCamera = Game::Core::GameCamera::FindCameraFor(m_TypeButton->gameObject());
}

// Attaches or detaches every click handler of the page. Calls must alternate, because a second
// call with true would add each handler again and one click would then run it twice. OnEnable and
// OnDisable keep that balance.
void FigureDetailPage::Subscribe(bool on)
{
    if (!on)
    {
        // Lambdas cannot be compared, so each one is removed by the id that Add returned. The list
        // is cleared afterwards so that the next disable does not remove the same ids again.
        for (const Hook& hook : m_Hooks)
            hook.item->OnClickWithItem.Remove(hook.id);
        m_Hooks.clear();
        // Removal works with a newly built handler because it names the same target and method as
        // the one added below.
        if (m_SkinPanel != nullptr)
            m_SkinPanel->remove_OptionChosen(SkinOptionPanel::OptionHandler(this, &FigureDetailPage::ApplySkinOption));
        return;
    }
    // Two adapters serve two handler shapes: this one passes on the clicked item, for handlers
    // that need to know which button was hit, and hookPlain drops it. Both skip a missing item, so
    // an unassigned button simply has no hook.
    auto hook = [this](const ItemRef& item, void (FigureDetailPage::*handler)(Sprite2D::UIItem&)) {
        if (item != nullptr)
            m_Hooks.push_back(Hook{&item->Item(), item->Item().OnClickWithItem.Add([this, handler](Sprite2D::UIItem& clicked) { (this->*handler)(clicked); })});
    };
    auto hookPlain = [this](const ItemRef& item, void (FigureDetailPage::*handler)()) {
        if (item != nullptr)
            m_Hooks.push_back(Hook{&item->Item(), item->Item().OnClickWithItem.Add([this, handler](Sprite2D::UIItem&) { (this->*handler)(); })});
    };
    // Both arrows share one handler, which tells them apart by the address of the clicked item.
    hook(m_PreviousArrow, &FigureDetailPage::ShowAdjacent);
    hook(m_NextArrow, &FigureDetailPage::ShowAdjacent);
    for (int32_t i = 0; m_StatBars != nullptr && i < m_StatBars->Length(); ++i)
        if (const Ref<StatBar>& bar = (*m_StatBars)[i]; bar != nullptr && bar->Button() != nullptr)
            m_Hooks.push_back(Hook{bar->Button(), bar->Button()->OnClickWithItem.Add([this](Sprite2D::UIItem& clicked) { OnStatBarClicked(clicked); })});
    hookPlain(m_TypeButton, &FigureDetailPage::ToggleTypePanel);
    hookPlain(m_TeamButton, &FigureDetailPage::ToggleTeamMembership);
    hookPlain(m_ReleaseButton, &FigureDetailPage::ReleaseFigure);
    hookPlain(m_SkinButton, &FigureDetailPage::ToggleSkinPanel);
    if (m_SkinPanel != nullptr)
    {
        m_SkinPanel->add_OptionChosen(SkinOptionPanel::OptionHandler(this, &FigureDetailPage::ApplySkinOption));
        // The close button's hook goes into m_Hooks like the others, so the general removal loop
        // covers it and only OptionChosen needs its own removal.
        if (Sprite2D::UIItem* close = m_SkinPanel->CloseButton(); close != nullptr)
            m_Hooks.push_back(Hook{close, close->OnClickWithItem.Add([this](Sprite2D::UIItem&) { CloseSkinPanel(); })});
    }
}

// Runs the hooks first, then brings the view up to date for a figure that was set earlier.
// SpawnModel returns at once if the model is still held, so enabling the page again does not
// create a second one.
void FigureDetailPage::OnEnable()
{
    Subscribe(true);
    if (m_Turntable != nullptr)
    {
        m_Turntable->HorizontalSpeed = kTurntableHorizontalSpeed;
        // A vertical speed of zero leaves only horizontal turning.
        m_Turntable->VerticalSpeed = 0.0f;
        m_Turntable->Setting = true;
    }
    if (m_HiddenBehaviour != nullptr)
        m_HiddenBehaviour->set_enabled(false);
    if (m_Figure != nullptr)
    {
        SpawnModel();
        Refresh();
    }
}

// Puts the skin panel and the default block back to their closed state, so the page reopens on its
// normal layout. The model and the figure subscription are kept, which means a figure change can
// still call Refresh while the page is disabled.
void FigureDetailPage::OnDisable()
{
    Subscribe(false);
    if (m_SkinPanel != nullptr)
        m_SkinPanel->gameObject()->SetActive(false);
    if (m_DefaultBlock != nullptr)
        m_DefaultBlock->SetActive(true);
}

void FigureDetailPage::OnDestroy()
{
    // The figure's Changed event would otherwise keep a handler that points at this page after it
    // is gone.
    if (m_Figure != nullptr)
        m_Figure->remove_Changed(Game::Figures::FigureInstance::ChangedHandler(this, &FigureDetailPage::Refresh));
    // The player data outlives the page's scene: a team change must not reach a destroyed
    // page.
    if (m_PlayerData != nullptr)
        m_PlayerData->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &FigureDetailPage::UpdateTeamButton));
}

// Compares figure, list and player data by identity and updates only what differs. Passing the
// same three objects does nothing: no sound, no event and no refresh. Two distinct figure objects
// with equal contents still count as a change.
void FigureDetailPage::Show(FigureRef figure, Ref<FigureList> list, Ref<PlayerData> data)
{
    if (figure.Get() == m_Figure.Get())
    {
        if (list.Get() == m_BrowsingList.Get() && data.Get() == m_PlayerData.Get())
            return;
    }
    else
    {
        // The old figure is unsubscribed before m_Figure is overwritten, since afterwards there is
        // no reference left to remove the handler from. Releasing its model here also clears
        // m_Model, without which the SpawnModel call below would return early and leave the old
        // model standing.
        if (m_Figure != nullptr)
        {
            m_Figure->remove_Changed(Game::Figures::FigureInstance::ChangedHandler(this, &FigureDetailPage::Refresh));
            DespawnModel();
        }
        m_Figure = figure;
        if (figure != nullptr)
        {
            figure->add_Changed(Game::Figures::FigureInstance::ChangedHandler(this, &FigureDetailPage::Refresh));
            Refresh();
            SpawnModel();
            PlayPageSound(kShownSound);
        }
        // Raised for a null figure too, so listeners must accept null as the sign that the page
        // was emptied.
        FigureShown.Invoke(figure);
    }
    if (list.Get() != m_BrowsingList.Get())
        m_BrowsingList = list;
    if (data.Get() != m_PlayerData.Get())
    {
        if (m_PlayerData != nullptr)
            m_PlayerData->remove_TeamChanged(PlayerData::TeamChangedHandler(this, &FigureDetailPage::UpdateTeamButton));
        m_PlayerData = data;
        if (data != nullptr)
        {
            data->add_TeamChanged(PlayerData::TeamChangedHandler(this, &FigureDetailPage::UpdateTeamButton));
            // Refresh may already have set this button using the previous player data, so it is
            // worked out again for the new one.
            UpdateTeamButton();
        }
    }
}

// Rewrites every widget from the current figure. It is also the handler for the figure's Changed
// event, so it must stay repeatable: apart from looking up the skin badge once, it only overwrites
// what is shown.
void FigureDetailPage::Refresh()
{
    if (m_Figure == nullptr || m_Figure->Definition == nullptr)
        return;
    const Ref<FigureDefinition> definition = m_Figure->Definition;
    const Ref<System::String> nameKey = definition->ObjectB();
    // ObjectB is treated as a localization key. When it is null or empty, ObjectA is shown as it
    // stands, without translation.
    SetLabel(m_NameLabel, nameKey == nullptr || nameKey->Length() == 0 ? System::String::Utf8Of(definition->ObjectA())
                                                                      : Game::Core::LocalizationService::GetText(System::String::Utf8Of(nameKey)));
    ShowNamedSprite(m_TypeIcon, TypeSprite(definition->ValueA()));
    const int32_t level = m_Figure->ValueA();
    SetLabel(m_LevelLabel, Game::Core::LocalizationService::GetText(kLevelKey) + kLevelSeparator + std::to_string(level));
    if (m_LevelLabel != nullptr)
    {
        const Ref<Game::Figures::LootTable> table = m_Figure->LevelTable();
        // With a table of 10 entries, levels up to 9 are drawn in white and level 10 gets the
        // maximum colour. A figure without a table also gets the maximum colour.
        const bool belowEnd = table != nullptr && level < table->Count();
        m_LevelLabel->set_color(belowEnd ? NuvroEngine::Color{1.0f, 1.0f, 1.0f, 1.0f} : kMaxLevelColour);
    }
    if (m_LevelBar != nullptr)
    {
        // At the maximum level the bar is filled outright instead of relying on the progress
        // value. Below it, a progress of 0.25 gives a quarter of m_FullBarLength.
        const float target = m_Figure->IsMaxLevel() ? m_FullBarLength : m_FullBarLength * m_Figure->GetLevelProgress();
        // The lambdas capture this local reference rather than the page, because the tween goes on
        // running after Refresh has returned.
        const Ref<Sprite2DToolkit::BarComponent> bar = m_LevelBar;
        auto tween = Tweening::TweenHost::Manager().To<float>([bar] { return bar->Bar().Length(); }, [bar](float value) { bar->Bar().SetLength(value); }, target,
                                                              kBarSeconds);
        tween->SetEase(kBarEase);
        // Holding a reference does not keep the engine object from being destroyed, so the tween
        // is given the engine's own liveness test for its target.
        tween->SetTargetAlive([bar] { return NuvroEngine::Object::op_Implicit(bar.Get()); });
    }
    if (m_StarDisplay != nullptr)
        m_StarDisplay->Show(m_Figure);
    if (m_AbilitySlots != nullptr)
        m_AbilitySlots->SetFigure(m_Figure);
    for (int32_t i = 0; m_StatBars != nullptr && i < m_StatBars->Length(); ++i)
        if ((*m_StatBars)[i] != nullptr)
            (*m_StatBars)[i]->ShowFigure(m_Figure);
    if (m_EquippedItemPanel != nullptr)
        m_EquippedItemPanel->SetItem(m_Figure->HeldItem);
    if (m_SkinPanel != nullptr)
        m_SkinPanel->SetFigure(m_Figure);
    UpdateTeamButton();
    ShowFeature(m_FeatureButtonA, m_Figure->get_FeatureAUnlocked(), 0);
    // This feature depends on the level alone: level 4 is still locked and level 5 unlocks it. The
    // other two ask the figure.
    ShowFeature(m_FeatureButtonB, level > 4, 1);
    ShowFeature(m_FeatureButtonC, m_Figure->get_FeatureCUnlocked(), 2);
    ShowNamedSprite(m_ClassIcon, ClassSprite(definition->get_Class()));
    // Found on first use and kept. The true argument includes inactive children, so the badge is
    // found even when it is hidden at that moment.
    if (m_SkinBadge == nullptr && m_SkinButton != nullptr)
        m_SkinBadge = m_SkinButton->GetComponentInChildren<Sprite2DToolkit::SpriteComponent>(true);
    if (m_SkinBadge != nullptr)
    {
        // Missing lists count as zero. Two unlocked skins out of three show the sprite for more
        // skins; three of three, or no options at all, show the one for a complete set.
        const int32_t unlocked = m_Figure->get_UnlockedSkins() != nullptr ? m_Figure->get_UnlockedSkins()->Count() : 0;
        const int32_t options = definition->SkinOptions() != nullptr ? definition->SkinOptions()->Count() : 0;
        ShowNamedSprite(m_SkinBadge, unlocked < options ? kMoreSkinsSprite : kAllSkinsSprite);
    }
}

// An unlocked button shows its feature name; a locked one shows the requirement text followed by
// the threshold number. The index selects from both kFeatureKeys and kFeatureThresholds without a
// range check, so the two tables need an entry for every index Refresh passes, now 0 to 2.
void FigureDetailPage::ShowFeature(const Ref<LockableButton>& button, bool unlocked, int32_t index)
{
    if (button == nullptr)
        return;
    button->SetUnlocked(unlocked);
    const std::string label = unlocked ? Game::Core::LocalizationService::GetText(kFeatureKeys[index])
                                       : Game::Core::LocalizationService::GetText(kRequirementKey) + std::to_string(kFeatureThresholds[index]);
    if (button->Label != nullptr)
        button->Label->set_text(System::String::New(label));
}

// Derives the add or remove state from the team collection each time instead of storing it, so it
// can serve directly as the TeamChanged handler. Arrow and text follow the same flag and cannot
// disagree.
void FigureDetailPage::UpdateTeamButton()
{
    const bool add = m_PlayerData != nullptr && !m_PlayerData->get_CollectionA()->Contains(m_Figure);
    if (m_TeamArrow != nullptr)
        m_TeamArrow->transform()->set_localScale(add ? kAddArrowScale : kRemoveArrowScale);
    SetLabel(m_TeamLabel, Game::Core::LocalizationService::GetText(add ? kAddToTeamKey : kRemoveFromTeamKey));
}

// Takes a model from the pool, places it on the turntable, applies the skin and may play a
// greeting. An existing model stops it at once, which lets OnEnable and Show both call it freely.
void FigureDetailPage::SpawnModel()
{
    if (m_Model != nullptr || m_Figure == nullptr || m_Figure->Definition == nullptr)
        return;
    const Ref<FigureDefinition> definition = m_Figure->Definition;
    Ref<FigureModel> model = Game::Core::ObjectPool::Spawn<FigureModel>(definition->get_ModelPath(), NuvroEngine::Vector3{}, true);
    if (model == nullptr)
        return;
    m_Model = model;
    // Undoes any turning left from the previous figure, so each new model starts from the same
    // angle.
    if (m_Turntable != nullptr)
        m_Turntable->transform()->set_localRotation(NuvroEngine::Quaternion::identity());
    model->SetFigure(m_Figure);
    Ref<NuvroEngine::Transform> place = model->transform();
    if (m_Turntable != nullptr)
        place->set_parent(m_Turntable->transform());
    // The local values are set after the parent, so that they are measured from the turntable.
    place->set_localPosition(kModelHome);
    place->set_localRotation(NuvroEngine::Quaternion::Euler(kModelEuler));
    place->set_localScale(NuvroEngine::Vector3{kModelScale, kModelScale, kModelScale});
    // A null name is replaced by the empty string because a dictionary does not accept a null key.
    // ApplySkinTexture builds its key in the same way, and the two must stay alike for the lookup
    // to match.
    const Ref<System::String> name = definition->ObjectA() != nullptr ? definition->ObjectA() : System::String::Empty();
    // The model's own texture is recorded the first time a name is seen, before ApplySkinTexture
    // can replace it. That record is what the default skin is later restored from.
    if (!m_TextureCache->ContainsKey(name))
    {
        m_DefaultTexture = model->DefaultTexture();
        m_TextureCache->Add(name, m_DefaultTexture);
    }
    ApplySkinTexture(model);
    // Once the flag is set, later models appear without a greeting. If the source is already
    // playing, this returns with the flag unset, so a later spawn may still greet.
    if (m_GreetingPlayed || (m_GreetingSource != nullptr && m_GreetingSource->isPlaying()))
        return;
    m_GreetingPlayed = true;
    const std::string clip = CollectionServices::Current().PickGreetingClip(kGreetingSoundSet, definition->get_Class() == kSecondGreetingClass);
    PlayPageSound(clip, Game::Core::SoundGroup::VoiceGroup);
}

// Returns null for a null name, for an unknown name and for an entry that holds null. Callers that
// need to tell the last two apart must also ask ContainsKey.
FigureDetailPage::TextureRef FigureDetailPage::TryGetDefaultTexture(Ref<System::String> internalName) const
{
    TextureRef texture;
    if (internalName != nullptr && m_TextureCache->TryGetValue(internalName, &texture))
        return texture;
    return nullptr;
}

// Skin 0 or below means the default texture, and a positive number is looked up in the figure's
// definition. It works on the figure held by the model, not on m_Figure, so SetFigure must have
// been called on the model first.
void FigureDetailPage::ApplySkinTexture(Ref<FigureModel> model)
{
    if (model == nullptr || model->get_Figure() == nullptr || model->get_Figure()->Definition == nullptr)
        return;
    const FigureRef figure = model->get_Figure();
    const int32_t skin = m_PlayerData != nullptr ? m_PlayerData->GetSelectedSkin(figure->Value()) : 0;
    if (skin <= 0)
    {
        const Ref<System::String> name = figure->Definition->ObjectA() != nullptr ? figure->Definition->ObjectA() : System::String::Empty();
        TextureRef texture = TryGetDefaultTexture(name);
        // Add throws on a key that already exists, so the fallback texture is stored only when
        // there is no entry. An entry holding null takes the second branch, which uses the
        // fallback without storing it.
        if (texture == nullptr && !m_TextureCache->ContainsKey(name))
        {
            texture = m_DefaultTexture;
            m_TextureCache->Add(name, texture);
        }
        else if (texture == nullptr)
            texture = m_DefaultTexture;
        model->SetTexture(texture);
        return;
    }
    const Ref<Game::Figures::FigurePaint> option = figure->Definition->FindAbilityByIndex(skin);
    // An unknown skin, or a texture that fails to load below, leaves the model with the texture it
    // already has.
    if (option == nullptr)
        return;
    const Ref<NuvroEngine::Texture> texture = NuvroEngine::Resources::Load<NuvroEngine::Texture>(option->TextureName);
    if (texture != nullptr)
        model->SetTexture(texture);
}

// Detaches the figure before release, so the pooled model does not carry it into its next use.
// Clearing m_Model afterwards is what allows SpawnModel to run again.
void FigureDetailPage::DespawnModel()
{
    if (m_Model == nullptr)
        return;
    m_Model->SetFigure(nullptr);
    Game::Core::ObjectPool::Release(m_Model->gameObject());
    m_Model = nullptr;
}

// The target is a local position, in the same space as kModelHome, so the turntable's rotation
// does not change which value to pass.
void FigureDetailPage::TweenModel(NuvroEngine::Vector3 to)
{
    if (m_Model == nullptr)
        return;
    Tweening::LocalMove(m_Model->transform(), to, kModelSeconds)->SetEase(Tween::Ease::kOutSine);
}

// Steps through the browsing list and wraps at both ends. With three figures, previous from index
// 0 gives -1 and becomes 2, and next from index 2 gives 3 and becomes 0. A figure missing from the
// list has index -1, so next leads to 0 and previous, at -2, to the last entry.
void FigureDetailPage::ShowAdjacent(Sprite2D::UIItem& arrow)
{
    if (m_BrowsingList == nullptr || m_BrowsingList->Count() == 0)
        return;
    const int32_t count = m_BrowsingList->Count();
    const int32_t at = m_BrowsingList->IndexOf(m_Figure);
    const bool previous = m_PreviousArrow != nullptr && &m_PreviousArrow->Item() == &arrow;
    int32_t next = previous ? at - 1 : at + 1;
    if (next < 0)
        next = count - 1;
    else if (next >= count)
        next = 0;
    // List and player data are handed back unchanged, so only the figure part of Show takes
    // effect. In a list of one, Show returns early and the page stays as it is.
    Show((*m_BrowsingList)[next], m_BrowsingList, m_PlayerData);
    if (Ref<LoadoutHubScreen> hub = LoadoutHubScreen::get_Instance(); hub != nullptr)
        hub->ShowPanel(System::String::New(LoadoutHubScreen::kDetailPanel), true);
}

// The panel receives the figure before its visibility flips, so it opens with current content.
void FigureDetailPage::ToggleTypePanel()
{
    if (m_Figure == nullptr || m_TypePanel == nullptr)
        return;
    m_TypePanel->SetFigure(m_Figure);
    m_TypePanel->gameObject()->SetActive(!m_TypePanel->gameObject()->activeSelf());
    PlayPageSound(kClickSound);
}

void FigureDetailPage::HideTypePanel()
{
    if (m_TypePanel != nullptr && m_TypePanel->gameObject()->activeSelf())
        m_TypePanel->gameObject()->SetActive(false);
}

// Maps the clicked item back to its bar by address, since the click event carries only the button.
void FigureDetailPage::OnStatBarClicked(Sprite2D::UIItem& button)
{
    for (int32_t i = 0; m_StatBars != nullptr && i < m_StatBars->Length(); ++i)
        if (const Ref<StatBar>& bar = (*m_StatBars)[i]; bar != nullptr && bar->Button() == &button)
        {
            ShowStatTooltip(bar);
            return;
        }
}

// One tooltip serves all the bars. The first click spawns it, a click on another bar moves it
// there, and a second click on the same bar closes it.
void FigureDetailPage::ShowStatTooltip(Ref<StatBar> bar)
{
    if (m_StatTooltip == nullptr)
    {
        m_StatTooltip = Game::Core::ObjectPool::Spawn<StatTooltip>(System::String::New(kTooltipPath), NuvroEngine::Vector3{}, true);
        // A tooltip from the pool holds its title and description on its first two text
        // objects.
        if (m_StatTooltip != nullptr && m_StatTooltip->m_Title == nullptr)
        {
            const Ref<ScriptRuntime::Array<Ref<Sprite2DToolkit::TextMeshComponent>>> texts = m_StatTooltip->GetComponentsInChildren<Sprite2DToolkit::TextMeshComponent>(true);
            if (texts != nullptr && texts->Length() >= 2)
                m_StatTooltip->SetTexts(&(*texts)[0]->Text(), &(*texts)[1]->Text());
        }
    }
    PlayPageSound(kClickSound);
    if (m_StatTooltip == nullptr || m_StatTooltip->m_Title == nullptr || m_StatTooltip->m_Description == nullptr)
        return;
    if (m_StatTooltip->GetStatBar().Get() == bar.Get())
    {
        CloseStatTooltip();
        return;
    }
    m_StatTooltip->SetStatBar(bar);
    Ref<NuvroEngine::Transform> place = m_StatTooltip->transform();
    // Reparenting to the bar and resetting the local transform puts the tooltip exactly on the
    // bar's origin, whichever bar it was attached to before.
    place->set_parent(bar->transform());
    place->set_localPosition(NuvroEngine::Vector3{});
    place->set_localRotation(NuvroEngine::Quaternion::identity());
    place->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
}

// The bar is cleared before the release because ShowStatTooltip compares it with the clicked bar.
// A reused tooltip that still remembered its bar would close on the click meant to open it.
void FigureDetailPage::CloseStatTooltip()
{
    if (m_StatTooltip == nullptr)
        return;
    m_StatTooltip->SetStatBar(nullptr);
    Game::Core::ObjectPool::Release(m_StatTooltip->gameObject());
    m_StatTooltip = nullptr;
}

bool FigureDetailPage::IsStatBarButton(const Sprite2D::UIItem* item) const
{
    for (int32_t i = 0; m_StatBars != nullptr && i < m_StatBars->Length(); ++i)
        if ((*m_StatBars)[i] != nullptr && (*m_StatBars)[i]->Button() == item)
            return true;
    return false;
}

// Closes the type panel and the stat tooltip when the mouse is released elsewhere. The first test
// skips the physics query in frames where neither is open or button 0 was not released.
void FigureDetailPage::Update()
{
    const bool typeShown = m_TypePanel != nullptr && m_TypePanel->gameObject()->activeSelf();
    if ((!typeShown && m_StatTooltip == nullptr) || !NuvroEngine::Input::GetMouseButtonUp(0))
        return;
    NuvroEngine::Vector3 point = NuvroEngine::Input::mousePosition();
    if (m_UiCamera != nullptr)
        point = m_UiCamera->ScreenToWorldPoint(point);
    const Ref<NuvroEngine::Collider2D> hit = NuvroEngine::Physics2D::OverlapPoint(NuvroEngine::Vector2{point.x, point.y});
    const Ref<Sprite2DToolkit::UIItemComponent> button = hit != nullptr ? hit->GetComponent<Sprite2DToolkit::UIItemComponent>() : nullptr;
    if (button == nullptr)
    {
        HideTypePanel();
        CloseStatTooltip();
        return;
    }
    // The type button is left out because its own click handler toggles the panel. Hiding it here
    // as well could make that toggle open it again.
    if (m_TypeButton == nullptr || button.Get() != m_TypeButton.Get())
        HideTypePanel();
    // Stat bar clicks belong to ShowStatTooltip, which has to find the tooltip still open to move
    // it or to recognise a second click. The type panel has already been hidden by then.
    if (IsStatBarButton(&button->Item()))
        return;
    CloseStatTooltip();
}

// Panel and default block are opposites: the old visibility of the panel becomes the new
// visibility of the block, so one of them is on at a time.
void FigureDetailPage::ToggleSkinPanel()
{
    if (m_SkinPanel == nullptr)
        return;
    const bool shown = m_SkinPanel->gameObject()->activeSelf();
    m_SkinPanel->gameObject()->SetActive(!shown);
    if (m_DefaultBlock != nullptr)
        m_DefaultBlock->SetActive(shown);
}

void FigureDetailPage::CloseSkinPanel()
{
    if (m_SkinPanel != nullptr)
        m_SkinPanel->gameObject()->SetActive(false);
    if (m_DefaultBlock != nullptr)
        m_DefaultBlock->SetActive(true);
}

// Switches the page's buttons together without touching their hooks, so turning them on again
// needs no new Subscribe call. Buttons inside the skin panel are not included.
void FigureDetailPage::SetInteractable(bool on)
{
    for (const ItemRef& item : {m_PreviousArrow, m_NextArrow, m_FurtherButton, m_SkinButton, m_ReleaseButton, m_TeamButton, m_TypeButton})
        SetItemEnabled(item, on);
    for (const Ref<LockableButton>& button : {m_FeatureButtonA, m_FeatureButtonB, m_FeatureButtonC})
        if (button != nullptr)
            SetItemEnabled(button->Button, on);
    if (m_EquippedItemPanel != nullptr && m_EquippedItemPanel->m_Button != nullptr)
        m_EquippedItemPanel->m_Button->SetEnabled(on);
    if (m_AbilitySlots != nullptr)
        m_AbilitySlots->SetButtonsEnabled(on);
    // Stat bars hand out a plain item pointer rather than a component reference, so SetItemEnabled
    // cannot be used and both null checks are made here.
    for (int32_t i = 0; m_StatBars != nullptr && i < m_StatBars->Length(); ++i)
        if ((*m_StatBars)[i] != nullptr && (*m_StatBars)[i]->Button() != nullptr)
            (*m_StatBars)[i]->Button()->SetEnabled(on);
}

void FigureDetailPage::LogOnlyHandlerA() { NuvroEngine::Debug::Log(System::String::New(kLogOnlyTextA)); }

void FigureDetailPage::LogOnlyHandlerB() { NuvroEngine::Debug::Log(System::String::New(kLogOnlyTextB)); }
} // namespace Game::Collection

namespace
{
// FigureShown is not registered as a field below, so the references held by its handlers are
// reported to the visitor here. Without this, an object reachable only through a handler would go
// unvisited.
void TraverseFigureDetailPage(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Collection::FigureDetailPage*>(object)->FigureShown.VisitReferences(visitor);
}
} // namespace

// The quoted names are what the runtime is given, separate from the member pointers beside them.
// Renaming a C++ member therefore does not rename it for scripts.
NUVRO_SCRIPT_CLASS(Game::Collection::StarRow, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "StarRow")
{
    using Game::Collection::StarRow;
    c.Field("m_First", &StarRow::m_First);
    c.Field("m_Second", &StarRow::m_Second);
    c.Field("m_Third", &StarRow::m_Third);
    c.Method("Show", &StarRow::Show);
}

NUVRO_SCRIPT_CLASS(Game::Collection::FigureDetailPage, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigureDetailPage")
{
    using Game::Collection::FigureDetailPage;
    // Marks fields whose values are produced while the page runs, such as the model, the cache and
    // the current figure, and keeps them out of serialization. Widget references and
    // m_FullBarLength are registered without it.
    constexpr int32_t kRunTime = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_FeatureButtonA", &FigureDetailPage::m_FeatureButtonA);
    c.Field("m_FeatureButtonB", &FigureDetailPage::m_FeatureButtonB);
    c.Field("m_FeatureButtonC", &FigureDetailPage::m_FeatureButtonC);
    c.Field("m_NameLabel", &FigureDetailPage::m_NameLabel);
    c.Field("m_TypeIcon", &FigureDetailPage::m_TypeIcon);
    c.Field("m_TypeButton", &FigureDetailPage::m_TypeButton);
    c.Field("m_TypePanel", &FigureDetailPage::m_TypePanel);
    c.Field("m_LevelLabel", &FigureDetailPage::m_LevelLabel);
    c.Field("m_LevelBar", &FigureDetailPage::m_LevelBar);
    c.Field("m_StarDisplay", &FigureDetailPage::m_StarDisplay);
    c.Field("m_AbilitySlots", &FigureDetailPage::m_AbilitySlots);
    c.Field("m_StatBars", &FigureDetailPage::m_StatBars);
    c.Field("m_EquippedItemPanel", &FigureDetailPage::m_EquippedItemPanel);
    c.Field("m_TeamButton", &FigureDetailPage::m_TeamButton);
    c.Field("m_SkinButton", &FigureDetailPage::m_SkinButton);
    c.Field("m_ReleaseButton", &FigureDetailPage::m_ReleaseButton);
    c.Field("m_FurtherButton", &FigureDetailPage::m_FurtherButton);
    c.Field("m_PreviousArrow", &FigureDetailPage::m_PreviousArrow);
    c.Field("m_NextArrow", &FigureDetailPage::m_NextArrow);
    c.Field("m_TeamArrow", &FigureDetailPage::m_TeamArrow);
    c.Field("m_TeamLabel", &FigureDetailPage::m_TeamLabel);
    c.Field("m_ClassIcon", &FigureDetailPage::m_ClassIcon);
    c.Field("m_Turntable", &FigureDetailPage::m_Turntable);
    c.Field("m_HiddenBehaviour", &FigureDetailPage::m_HiddenBehaviour);
    c.Field("m_FullBarLength", &FigureDetailPage::m_FullBarLength);
    c.Field("m_DefaultBlock", &FigureDetailPage::m_DefaultBlock);
    c.Field("m_Model", &FigureDetailPage::m_Model, kRunTime);
    c.Field("m_StatTooltip", &FigureDetailPage::m_StatTooltip, kRunTime);
    c.Field("m_UiCamera", &FigureDetailPage::m_UiCamera, kRunTime);
    c.Field("m_SkinBadge", &FigureDetailPage::m_SkinBadge, kRunTime);
    c.Field("m_SkinPanel", &FigureDetailPage::m_SkinPanel);
    c.Field("m_GreetingSource", &FigureDetailPage::m_GreetingSource, kRunTime);
    c.Field("m_GreetingPlayed", &FigureDetailPage::m_GreetingPlayed, kRunTime);
    c.Field("m_DefaultTexture", &FigureDetailPage::m_DefaultTexture, kRunTime);
    c.Field("m_TextureCache", &FigureDetailPage::m_TextureCache, kRunTime);
    c.Field("m_Figure", &FigureDetailPage::m_Figure, kRunTime);
    c.Field("m_PlayerData", &FigureDetailPage::m_PlayerData, kRunTime);
    c.Field("m_BrowsingList", &FigureDetailPage::m_BrowsingList, kRunTime);
    c.Field("m_Releasing", &FigureDetailPage::m_Releasing, kRunTime);
    // Connects the visitor function above; it covers only the event, as the registered fields are
    // listed separately.
    c.Traverse(&TraverseFigureDetailPage);
    c.Method("Start", &FigureDetailPage::Start);
    c.Method("OnEnable", &FigureDetailPage::OnEnable);
    c.Method("OnDisable", &FigureDetailPage::OnDisable);
    c.Method("OnDestroy", &FigureDetailPage::OnDestroy);
    c.Method("Update", &FigureDetailPage::Update);
    c.Method("Show", &FigureDetailPage::Show);
    c.Method("get_Figure", &FigureDetailPage::get_Figure);
    c.Method("set_Figure", &FigureDetailPage::set_Figure);
    c.Method("get_PlayerData", &FigureDetailPage::get_PlayerData);
    c.Method("set_PlayerData", &FigureDetailPage::set_PlayerData);
    c.Method("Refresh", &FigureDetailPage::Refresh);
    c.Method("SpawnModel", &FigureDetailPage::SpawnModel);
    c.Method("DespawnModel", &FigureDetailPage::DespawnModel);
    c.Method("ApplySkinTexture", &FigureDetailPage::ApplySkinTexture);
    c.Method("TryGetDefaultTexture", &FigureDetailPage::TryGetDefaultTexture);
    c.Method("MoveModelDown", &FigureDetailPage::MoveModelDown);
    c.Method("MoveModelHome", &FigureDetailPage::MoveModelHome);
    c.Method("SetInteractable", &FigureDetailPage::SetInteractable);
    c.Method("ToggleTypePanel", &FigureDetailPage::ToggleTypePanel);
    c.Method("HideTypePanel", &FigureDetailPage::HideTypePanel);
    c.Method("ShowStatTooltip", &FigureDetailPage::ShowStatTooltip);
    c.Method("CloseStatTooltip", &FigureDetailPage::CloseStatTooltip);
    c.Method("ToggleSkinPanel", &FigureDetailPage::ToggleSkinPanel);
    c.Method("CloseSkinPanel", &FigureDetailPage::CloseSkinPanel);
    c.Method("UpdateTeamButton", &FigureDetailPage::UpdateTeamButton);
    c.Method("LogOnlyHandlerA", &FigureDetailPage::LogOnlyHandlerA);
    c.Method("LogOnlyHandlerB", &FigureDetailPage::LogOnlyHandlerB);
    c.Method("ToggleTeamMembership", &FigureDetailPage::ToggleTeamMembership);
    c.Method("ReleaseFigure", &FigureDetailPage::ReleaseFigure);
    c.Method("ApplySkinOption", &FigureDetailPage::ApplySkinOption);
    c.Method("TeamMembershipRoutine", &FigureDetailPage::TeamMembershipRoutine);
    c.Method("ReleaseRoutine", &FigureDetailPage::ReleaseRoutine);
}
