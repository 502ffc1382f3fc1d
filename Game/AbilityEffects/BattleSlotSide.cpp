/*
 * Answers a slot's questions about its side and turns the side's events into redraws of the slot.
 * FindManager yields the manager as a plain object, and the other calls pass it through AsManager,
 * giving a neutral answer or doing nothing when it is unusable. Bind and WatchOwner each make a
 * SlotSideLink and keep it on the slot, one for the side's events and one for the owner's record
 * and the penalty tracker. Those stored links are what later removes the handlers, so Unbind has
 * to come before another Bind of the same slot.
 */
#include "Game/AbilityEffects/BattleSlotSide.h"

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/BattlePreviewSource.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::ActionManager;

namespace
{
BattleSlotSide s_BattleSlotSide;
// The comma expression runs Install while the library's statics are initialised. The instance is
// declared above it in the same file and is therefore constructed first.
const bool s_SlotSideInstalled = (Game::Abilities::AbilitySlotSide::Install(&s_BattleSlotSide), true);

// The engine's own test follows the null check, so a reference that is set but that the engine
// reports as false is ignored too.
void RefreshLinkedSlot(const Ref<Game::Abilities::AbilityBar>& slot)
{
    if (slot != nullptr && NuvroEngine::Object::op_Implicit(slot.Get()))
        slot->Refresh();
}
} // namespace

// Accepts an ActionManager or a class derived from it. The class test must precede the
// static_cast, which checks nothing itself; a null object has no class and ends there too.
Ref<ActionManager> BattleSlotSide::AsManager(const ObjectRef& manager)
{
    const ScriptRuntime::Class* wanted = ScriptRuntime::ClassOf<ActionManager>();
    const ScriptRuntime::Class* klass = manager != nullptr ? ScriptRuntime::GetObjectClass(manager.Get()) : nullptr;
    if (klass == nullptr || (klass != wanted && !ScriptRuntime::ClassHasParent(klass, wanted)))
        return nullptr;
    Ref<ActionManager> side(static_cast<ActionManager*>(manager.Get()));
    return NuvroEngine::Object::op_Implicit(side.Get()) ? side : nullptr;
}

// The search starts at the given transform itself and climbs, so the nearest manager wins; past
// the root the result is none.
BattleSlotSide::ObjectRef BattleSlotSide::FindManager(const Ref<NuvroEngine::Transform>& from)
{
    for (Ref<NuvroEngine::Transform> at = from; at != nullptr; at = at->parent())
        if (Ref<ActionManager> manager = at->GetComponent<ActionManager>(); manager != nullptr)
            return manager;
    return nullptr;
}

// Without a usable side the meter reads as empty; in the same way the colour below is white and
// the side is not the opponent's.
float BattleSlotSide::MeterFraction(const ObjectRef& manager)
{
    Ref<ActionManager> side = AsManager(manager);
    return side != nullptr ? side->MeterFraction() : 0.0f;
}

NuvroEngine::Color BattleSlotSide::SideColour(const ObjectRef& manager)
{
    Ref<ActionManager> side = AsManager(manager);
    return side != nullptr ? side->SideColour() : Game::Abilities::AbilitySlotColours::kWhite;
}

bool BattleSlotSide::IsOpponentSide(const ObjectRef& manager)
{
    Ref<ActionManager> side = AsManager(manager);
    return side != nullptr && side->IsOpponentSide();
}

bool BattleSlotSide::UsesSpecialFrame(const ObjectRef&)
{
    // No side of the battle wears the special frame yet.
    return false;
}

// The owner is narrowed to a figure's record first; anything else is passed on as none.
int32_t BattleSlotSide::UseCount(const ObjectRef& manager, const ObjectRef& owner, const Ref<Game::Abilities::AbilityDefinition>& ability)
{
    Ref<ActionManager> side = AsManager(manager);
    if (side == nullptr || ability == nullptr)
        return 0;
    return side->GetUseCount(BattlePreviewSource::AsStats(owner), ability);
}

// The lock is looked up for the side's current figure, not for the slot's owner. With no figure
// the slot counts as unlocked.
bool BattleSlotSide::IsSlotLocked(const ObjectRef& manager, const SlotRef& slot)
{
    Ref<ActionManager> side = AsManager(manager);
    if (side == nullptr || side->Figure() == nullptr)
        return false;
    return AbilitySealEffect::IsBarLockedOnFigure(side->Figure()->Stats(), slot);
}

void BattleSlotSide::Bind(const ObjectRef& manager, const SlotRef& slot)
{
    Ref<ActionManager> side = AsManager(manager);
    if (side == nullptr || slot == nullptr)
        return;
    Ref<SlotSideLink> link = ScriptRuntime::New<SlotSideLink>();
    link->Slot = slot;
    // Overwrites any earlier link, and with it the only means Unbind has to take that link's
    // handlers off.
    slot->m_SideLink = link;
    // This handler targets the slot directly, so Unbind can remove it without a link; the ones
    // below go through the link.
    side->add_MeterChanged(ActionManager::MeterHandler(slot, &Game::Abilities::AbilityBar::UpdateMeter));
    side->add_UseCountChanged(ActionManager::UseCountEvent::Handler(link, &SlotSideLink::OnUseCountChanged));
    side->add_StatusAdded(ActionManager::StatusEvent::Handler(link, &SlotSideLink::OnStatusChanged));
    side->add_StatusRemoved(ActionManager::StatusEvent::Handler(link, &SlotSideLink::OnStatusChanged));
    side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(link, &SlotSideLink::OnFigureChanged));
    side->add_Enabled(Game::Battle::BattleEvent<>::Handler(link, &SlotSideLink::OnEnabled));
}

void BattleSlotSide::Unbind(const ObjectRef& manager, const SlotRef& slot)
{
    Ref<ActionManager> side = AsManager(manager);
    if (side == nullptr || slot == nullptr)
        return;
    // Removal works with a newly built handler, as it is matched by target and method. These pairs
    // must therefore mirror the ones in Bind.
    side->remove_MeterChanged(ActionManager::MeterHandler(slot, &Game::Abilities::AbilityBar::UpdateMeter));
    const ScriptRuntime::Class* wanted = ScriptRuntime::ClassOf<SlotSideLink>();
    // The link is kept as a plain object, so its exact class is checked before the cast.
    if (slot->m_SideLink != nullptr && ScriptRuntime::GetObjectClass(slot->m_SideLink.Get()) == wanted)
    {
        Ref<SlotSideLink> link(static_cast<SlotSideLink*>(slot->m_SideLink.Get()));
        side->remove_UseCountChanged(ActionManager::UseCountEvent::Handler(link, &SlotSideLink::OnUseCountChanged));
        side->remove_StatusAdded(ActionManager::StatusEvent::Handler(link, &SlotSideLink::OnStatusChanged));
        side->remove_StatusRemoved(ActionManager::StatusEvent::Handler(link, &SlotSideLink::OnStatusChanged));
        side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(link, &SlotSideLink::OnFigureChanged));
        side->remove_Enabled(Game::Battle::BattleEvent<>::Handler(link, &SlotSideLink::OnEnabled));
        // An event still being delivered then finds no slot and does nothing; it also breaks the
        // cycle between slot and link.
        link->Slot = nullptr;
    }
    slot->m_SideLink = nullptr;
}

namespace
{
// The same exact-class test for the link kept by WatchOwner; none when nothing is kept.
Ref<SlotSideLink> AsSlotLink(const ScriptRuntime::Ref<ScriptRuntime::Object>& kept)
{
    if (kept == nullptr || ScriptRuntime::GetObjectClass(kept.Get()) != ScriptRuntime::ClassOf<SlotSideLink>())
        return nullptr;
    return Ref<SlotSideLink>(static_cast<SlotSideLink*>(kept.Get()));
}
} // namespace

// Drops the previous watch before it considers a new one, so repeated calls leave one subscription
// at most, and watch = false simply stops watching.
void BattleSlotSide::WatchOwner(const SlotRef& slot, const ObjectRef& owner, bool watch)
{
    if (slot == nullptr)
        return;
    if (Ref<SlotSideLink> kept = AsSlotLink(slot->m_OwnerWatch))
    {
        // Taken off the record stored in the link, since the owner passed in may already be a
        // different one.
        if (kept->Owner != nullptr)
            kept->Owner->remove_Changed(Game::Figures::FigureStats::ChangedHandler(kept, &SlotSideLink::OnOwnerChanged));
        if (kept->Tracker != nullptr)
            kept->Tracker->remove_Changed(Game::Battle::BattleEvent<>::Handler(kept, &SlotSideLink::OnOwnerChanged));
        kept->Slot = nullptr;
    }
    slot->m_OwnerWatch = nullptr;
    Ref<Game::Figures::FigureStats> stats = BattlePreviewSource::AsStats(owner);
    if (!watch || stats == nullptr)
        return;
    Ref<SlotSideLink> link = ScriptRuntime::New<SlotSideLink>();
    link->Slot = slot;
    link->Owner = stats;
    // Stored so that the handler is later removed from the same tracker it was added to, whatever
    // Instance() returns by then.
    link->Tracker = Game::Abilities::RepeatUseTracker::Instance();
    stats->add_Changed(Game::Figures::FigureStats::ChangedHandler(link, &SlotSideLink::OnOwnerChanged));
    if (link->Tracker != nullptr)
        link->Tracker->add_Changed(Game::Battle::BattleEvent<>::Handler(link, &SlotSideLink::OnOwnerChanged));
    slot->m_OwnerWatch = link;
}

void SlotSideLink::OnOwnerChanged()
{
    RefreshLinkedSlot(Slot);
}

// The arguments are ignored: a count change for any figure or ability of the side refreshes the
// slot.
void SlotSideLink::OnUseCountChanged(Ref<Game::Figures::FigureStats>, Ref<Game::Abilities::AbilityDefinition>, int32_t)
{
    RefreshLinkedSlot(Slot);
}

void SlotSideLink::OnStatusChanged(Ref<Game::Abilities::StatusEffect>)
{
    RefreshLinkedSlot(Slot);
}

// A new figure redoes only the slot's look, not the full refresh the other events ask for.
void SlotSideLink::OnFigureChanged()
{
    if (Slot != nullptr && NuvroEngine::Object::op_Implicit(Slot.Get()))
        Slot->RefreshLook();
}

// The side is asked anew each time, so a slot gets the colours that fit its side at that moment.
void SlotSideLink::OnEnabled()
{
    if (Slot == nullptr || !NuvroEngine::Object::op_Implicit(Slot.Get()))
        return;
    if (Slot->IsOpponentSide())
        Slot->ApplyOpponentColours();
    else
        Slot->ApplyOwnColours();
}
} // namespace Game::AbilityEffects

// Describes the link to the script runtime with Object as its parent; the fields and handlers
// listed must stay in step with the class.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::SlotSideLink, ScriptRuntime::Object, "Game.AbilityEffects.dll", "Game.AbilityEffects", "SlotSideLink")
{
    using Game::AbilityEffects::SlotSideLink;
    c.Field("Slot", &SlotSideLink::Slot);
    c.Method("OnUseCountChanged", &SlotSideLink::OnUseCountChanged);
    c.Method("OnStatusChanged", &SlotSideLink::OnStatusChanged);
    c.Method("OnFigureChanged", &SlotSideLink::OnFigureChanged);
    c.Method("OnEnabled", &SlotSideLink::OnEnabled);
    c.Method("OnOwnerChanged", &SlotSideLink::OnOwnerChanged);
    c.Field("Owner", &SlotSideLink::Owner);
    c.Field("Tracker", &SlotSideLink::Tracker);
}
