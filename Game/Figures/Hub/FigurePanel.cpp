/*
 * Opens and closes a panel by switching its content object and playing an animator state, and
 * raises an event after each. The registration at the end makes its fields and methods known to
 * the script runtime, along with a visitor for the references held by the two events.
 */
#include "Game/Figures/Hub/FigurePanel.h"

#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
namespace
{
// False for a missing or destroyed animator, so callers need no check of their own. Only layer 0
// is asked.
bool ShowsState(const ScriptRuntime::Ref<NuvroEngine::Animator>& animator, const char* state)
{
    return NuvroEngine::Object::op_Implicit(animator.Get()) && animator->GetCurrentAnimatorStateInfo(0).IsName(System::String::New(state));
}
} // namespace

bool FigurePanel::get_IsOpen() const
{
    return NuvroEngine::Object::op_Implicit(Content.Get()) && Content->activeSelf();
}

void FigurePanel::Open()
{
    // Content and animator are both optional; the event is raised without them too.
    if (NuvroEngine::Object::op_Implicit(Content.Get()))
        Content->SetActive(true);
    if (NuvroEngine::Object::op_Implicit(PanelAnimator.Get()))
        PanelAnimator->Play(System::String::New(kOpenState));
    m_Opened.Invoke();
}

void FigurePanel::Close()
{
    if (get_IsOpen())
        Content->SetActive(false);
    // Sound and closing animation run only from the open state, so a second Close is silent once
    // the animator has left it, yet still raises the event.
    if (ShowsState(PanelAnimator, kOpenState))
    {
        const std::string sound = System::String::Utf8Of(CloseSound);
        if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance(); player != nullptr && !sound.empty())
            player->Play(Game::Core::SoundPlayRequest{sound, Game::Core::SoundGroup::EffectsGroup, std::string(), false, false, true, 1.0f, 0.0f});
        PanelAnimator->Play(System::String::New(kCloseState));
    }
    m_Closed.Invoke();
}

void FigurePanel::Bind(ScriptRuntime::Ref<Game::Figures::PlayerData> player, bool hubUpdates)
{
    Player = std::move(player);
    HubUpdates = hubUpdates;
}
} // namespace Game::Collection

namespace
{
// The two events are not registered as fields, so the runtime learns of the references in their
// handlers only through this visitor.
void TraverseFigurePanel(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    auto* panel = static_cast<Game::Collection::FigurePanel*>(object);
    panel->m_Opened.VisitReferences(visitor);
    panel->m_Closed.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Collection::FigurePanel, NuvroEngine::NovaBehaviour, "Game.Collection.dll", "Game.Collection", "FigurePanel")
{
    using Game::Collection::FigurePanel;
    c.Traverse(&TraverseFigurePanel);
    c.Field("Content", &FigurePanel::Content);
    c.Field("PanelAnimator", &FigurePanel::PanelAnimator);
    c.Field("CloseSound", &FigurePanel::CloseSound);
    c.Field("Player", &FigurePanel::Player, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Field("HubUpdates", &FigurePanel::HubUpdates, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("get_IsOpen", &FigurePanel::get_IsOpen);
    c.Method("Open", &FigurePanel::Open);
    c.Method("Close", &FigurePanel::Close);
    c.Method("Bind", &FigurePanel::Bind);
}
