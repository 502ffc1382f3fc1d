/*
 * Fills the achievement panel and slides it in and out. Display makes sure the rows exist, passes
 * each definition of the current config to its row, writes the counts and starts the slide; Close
 * slides the panel away and ends in Hide, which puts panel and buttons away and calls onClosed.
 * The close buttons are connected when the slide in completes, or at once without a panel, and
 * disconnected first thing in Close. Rows are built once but filled on every Display, so new
 * completions show up.
 */
#include "Game/Missions/Achievements/AchievementScreen.h"

#include <string>

#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Game/Toolkits/Tween/TweenShortcuts.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Missions
{
using Game::Core::LocalizationService;
using ScriptRuntime::Ref;

namespace
{
const Sprite2D::Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};
const Sprite2D::Color kGrey{0.5f, 0.5f, 0.5f, 1.0f};
const Sprite2D::Color kBlack{0.0f, 0.0f, 0.0f, 1.0f};

void SetText(const Ref<Sprite2DToolkit::TextMeshComponent>& label, const std::string& text)
{
    if (label != nullptr)
        label->Text().SetText(text);
}

void SetTextColour(const Ref<Sprite2DToolkit::TextMeshComponent>& label, Sprite2D::Color colour)
{
    if (label != nullptr)
        label->Text().SetColor(colour);
}

void SetSpriteColour(const Ref<Sprite2DToolkit::SpriteComponent>& sprite, Sprite2D::Color colour)
{
    if (sprite != nullptr)
        sprite->Sprite().SetColor(colour);
}
} // namespace

void AchievementEntry::SetUp(const Ref<AchievementDefinition>& definition)
{
    // A null definition leaves the row as it was, with whatever it showed before.
    if (definition.Get() == nullptr)
        return;
    const std::string id = System::String::Utf8Of(definition->id);
    if (iconSprite != nullptr && definition->icon.Get() != nullptr)
        iconSprite->Sprite().SetSprite(definition->icon->ToUtf8());
    // The achievement's id is itself the text key of the title; the description's key adds the
    // suffix.
    SetText(titleText, LocalizationService::GetText(id, kTextTable));
    SetText(descriptionText, LocalizationService::GetText(id + kDescriptionSuffix, kTextTable));
    // Both states are written out in full below, because a row is filled again on later displays
    // and may have been completed in between.
    const bool complete = AchievementConfig::IsComplete(id);
    SetTextColour(titleText, complete ? kWhite : kGrey);
    SetTextColour(descriptionText, complete ? kWhite : kGrey);
    SetSpriteColour(frameSprite, complete ? kWhite : kGrey);
    SetSpriteColour(iconSprite, complete ? kWhite : kBlack);
    if (lockedMark != nullptr)
        lockedMark->SetActive(!complete);
}

void AchievementScreen::ctor()
{
    moveDuration = 0.25f;
    // A negative handle means no handler is connected; ListenToCloseButtons removes only handles
    // of 0 or more.
    m_CloseHandlerA = -1;
    m_CloseHandlerB = -1;
}

void AchievementScreen::Start()
{
    // This goes straight to Hide, so an onClosed that is already set is called at start as well.
    Close(false);
    BuildRows();
}

void AchievementScreen::OnDisable()
{
    // The click handlers hold a bare pointer to this screen, so they must not outlast it. Calling
    // this again from OnDestroy does no harm, as the handles are -1 by then.
    ListenToCloseButtons(false);
}

void AchievementScreen::OnDestroy()
{
    ListenToCloseButtons(false);
}

void AchievementScreen::BuildRows()
{
    // The list doubles as the mark that the rows were built. Definitions added to the config later
    // get no row.
    if (entries.Get() != nullptr)
        return;
    entries = ScriptRuntime::New<EntryList>();
    // The template serves as row 0, which is why the copies start at index 1 and row i shows
    // definition i.
    entries->Add(entryTemplate);
    const Ref<AchievementConfig> config = AchievementConfig::Current();
    const int32_t count = config.Get() != nullptr && config->entries.Get() != nullptr ? config->entries->Count() : 0;
    if (entryTemplate == nullptr)
        return;
    const Ref<NuvroEngine::Transform> templateTransform = entryTemplate->transform();
    const NuvroEngine::Vector3 start = templateTransform->position();
    for (int32_t i = 1; i < count; ++i)
    {
        Ref<NuvroEngine::Object> made = NuvroEngine::Object::Instantiate(entryTemplate->gameObject().Get());
        auto* row = dynamic_cast<NuvroEngine::GameObject*>(made.Get());
        if (row == nullptr)
            continue;
        row->transform()->SetParent(templateTransform->parent(), true);
        // Positions are in world space, measured from the template: with a spacing of 2 and a
        // start at y = 10, row 3 lands at y = 4.
        row->transform()->set_position(NuvroEngine::Vector3{start.x, start.y - entrySpacing * static_cast<float>(i), start.z});
        entries->Add(row->GetComponent<AchievementEntry>());
    }
}

void AchievementScreen::Display()
{
    BuildRows();
    const Ref<AchievementConfig> config = AchievementConfig::Current();
    const int32_t count = config.Get() != nullptr && config->entries.Get() != nullptr ? config->entries->Count() : 0;
    int32_t completed = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<AchievementDefinition>& definition = (*config->entries)[i];
        // The config can hold more definitions than there are rows; those get no row but still
        // count in both totals.
        if (i < entries->Count() && (*entries)[i] != nullptr)
            (*entries)[i]->SetUp(definition);
        if (definition.Get() != nullptr && AchievementConfig::IsComplete(System::String::Utf8Of(definition->id)))
            ++completed;
    }
    SetText(completedCountText, std::to_string(completed));
    SetText(totalCountText, std::to_string(count));
    SetButtonsShown(true);
    if (panel != nullptr)
    {
        panel->SetActive(true);
        // Ends a slide out that is still under way. Left running, its completion would call Hide
        // and put the reopened panel away.
        Tweening::TweenHost::KillTarget(Ref<ScriptRuntime::Object>(panel->transform().Get()), false);
        const Ref<AchievementScreen> self(this);
        // The buttons are connected only when the slide completes, so a click while the panel is
        // still moving does not close it.
        Tweening::LocalMove(panel->transform(), shownPosition, moveDuration)->SetEase(Tween::Ease::kOutBack).OnComplete([self] { self->ListenToCloseButtons(true); });
    }
    else
        ListenToCloseButtons(true);
    // Every definition takes one spacing of length, so 5 definitions at a spacing of 2 give 10
    // plus the margin.
    if (scrollArea != nullptr)
        scrollArea->Area().SetContentLength(entrySpacing * static_cast<float>(count) + kContentMargin);
}

void AchievementScreen::Close(bool animated)
{
    // Disconnected before the slide begins, so a second click during it cannot start another
    // close.
    ListenToCloseButtons(false);
    if (!animated || panel == nullptr)
    {
        Hide();
        return;
    }
    // A slide in that is still running would otherwise connect the close buttons again when it
    // completed.
    Tweening::TweenHost::KillTarget(Ref<ScriptRuntime::Object>(panel->transform().Get()), false);
    const Ref<AchievementScreen> self(this);
    Tweening::LocalMove(panel->transform(), hiddenPosition, moveDuration)->SetEase(Tween::Ease::kInBack).OnComplete([self] { self->Hide(); });
}

void AchievementScreen::Hide()
{
    if (panel != nullptr)
    {
        // Set outright because a close without animation never moved the panel; the next Display
        // then slides in from here.
        panel->transform()->set_localPosition(hiddenPosition);
        panel->SetActive(false);
    }
    SetButtonsShown(false);
    // Called last, when panel and buttons are already put away, so the callback finds the screen
    // closed.
    if (onClosed)
        onClosed();
}

void AchievementScreen::SetButtonsShown(bool shown)
{
    for (const Ref<Sprite2DToolkit::UIItemComponent>& button : {closeButtonA, closeButtonB})
        if (button != nullptr)
            button->gameObject()->SetActive(shown);
}

void AchievementScreen::ListenToCloseButtons(bool listen)
{
    // Handles and buttons pair by index, so both arrays must keep the same order.
    int* handlers[] = {&m_CloseHandlerA, &m_CloseHandlerB};
    const Ref<Sprite2DToolkit::UIItemComponent> buttons[] = {closeButtonA, closeButtonB};
    for (int i = 0; i < 2; ++i)
    {
        if (buttons[i] == nullptr)
            continue;
        // The old handler goes before a new one is added, so connecting twice still leaves one
        // handler per button.
        if (*handlers[i] >= 0)
            buttons[i]->Item().OnClick.Remove(*handlers[i]);
        *handlers[i] = -1;
        if (listen)
            *handlers[i] = buttons[i]->Item().OnClick.Add([this] { Close(true); });
    }
}

void AchievementScreen::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    // onClosed is not registered as a field below, so the references it holds are reported to the
    // visitor here.
    static_cast<AchievementScreen*>(object)->onClosed.VisitReferences(visitor);
}
} // namespace Game::Missions

NUVRO_SCRIPT_CLASS(Game::Missions::AchievementEntry, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "AchievementEntry")
{
    using Game::Missions::AchievementEntry;
    c.Field("iconSprite", &AchievementEntry::iconSprite);
    c.Field("frameSprite", &AchievementEntry::frameSprite);
    c.Field("titleText", &AchievementEntry::titleText);
    c.Field("descriptionText", &AchievementEntry::descriptionText);
    c.Field("lockedMark", &AchievementEntry::lockedMark);
}

NUVRO_SCRIPT_CLASS(Game::Missions::AchievementScreen, NuvroEngine::NovaBehaviour, "Game.Missions.dll", "Game.Missions", "AchievementScreen")
{
    using Game::Missions::AchievementScreen;
    c.Traverse(&AchievementScreen::Traverse);
    c.Field("entryTemplate", &AchievementScreen::entryTemplate);
    c.Field("scrollArea", &AchievementScreen::scrollArea);
    c.Field("completedCountText", &AchievementScreen::completedCountText);
    c.Field("totalCountText", &AchievementScreen::totalCountText);
    c.Field("closeButtonA", &AchievementScreen::closeButtonA);
    c.Field("closeButtonB", &AchievementScreen::closeButtonB);
    c.Field("panel", &AchievementScreen::panel);
    c.Field("shownPosition", &AchievementScreen::shownPosition);
    c.Field("hiddenPosition", &AchievementScreen::hiddenPosition);
    c.Field("entrySpacing", &AchievementScreen::entrySpacing);
    c.Field("moveDuration", &AchievementScreen::moveDuration);
    // Not serialized, because BuildRows creates the rows at run time and depends on finding this
    // null the first time.
    c.Field("entries", &AchievementScreen::entries, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("Start", &AchievementScreen::Start);
    c.Method("OnDisable", &AchievementScreen::OnDisable);
    c.Method("OnDestroy", &AchievementScreen::OnDestroy);
    c.Method("Display", &AchievementScreen::Display);
    c.Method("Close", &AchievementScreen::Close);
}
