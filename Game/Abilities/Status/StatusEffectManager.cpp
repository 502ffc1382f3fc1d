/*
 * Keeps the single live manager and its list of effects, ticks them each frame and handles the
 * peer's messages. Admit gives an effect its id and subscribes to its end, Activate applies it,
 * Update ticks it while active, and its Ended event leads to OnEffectEnded, which drops it from
 * the list. HandlePeerRequest finds an effect by the same id and runs it on the master's seed.
 * Update and OnEffectEnded share m_Ticking, through which an effect that ends in its own tick is
 * kept until the tick returns.
 */
#include "Game/Abilities/Status/StatusEffectManager.h"

#include <string>
#include <typeinfo>

#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/LiveInstance.h"

namespace Game::Abilities
{
using ScriptRuntime::Ref;

namespace
{
NuvroEngine::LiveInstance<StatusEffectManager> s_StatusEffectManager;

std::string EffectName(const StatusEffect& effect)
{
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(&effect);
    return klass != nullptr ? klass->name : std::string("StatusEffect");
}

void LogStatusLine(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

Ref<StatusEffectManager> StatusEffectManager::Instance()
{
    if (StatusEffectManager* live = s_StatusEffectManager.Get())
        return Ref<StatusEffectManager>(live);
    Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(kObjectName));
    // The new component is not taken from this call but read back from the slot that Awake fills.
    host->AddComponent<StatusEffectManager>();
    StatusEffectManager* live = s_StatusEffectManager.Get();
    return live != nullptr ? Ref<StatusEffectManager>(live) : nullptr;
}

// Creates nothing, so a peer's message that comes without a manager does not bring one up.
StatusEffectManager* StatusEffectManager::Existing()
{
    return s_StatusEffectManager.Get();
}

void StatusEffectManager::ResetStatics()
{
    s_StatusEffectManager.Clear();
}

void StatusEffectManager::ctor()
{
    Effects = ScriptRuntime::New<EffectList>();
    NextId = 0;
    // Built once and used for both subscribing and unsubscribing, since Remove looks for an equal
    // handler.
    m_EndedHandler = StatusEffect::EndedHandler(Ref<StatusEffectManager>(this), &StatusEffectManager::OnEffectEnded);
}

void StatusEffectManager::Awake()
{
    StatusEffectManager* live = s_StatusEffectManager.Get();
    if (live != nullptr && live != this)
    {
        // The first manager stays; a later one takes its whole game object with it and never
        // enters the slot.
        NuvroEngine::Object::Destroy(gameObject().Get());
        return;
    }
    s_StatusEffectManager.Set(this);
}

void StatusEffectManager::OnDestroy()
{
    // A duplicate turned away in Awake can come through here too, so the slot is told which
    // manager is going.
    s_StatusEffectManager.Forget(this);
}

StatusEffectManager::EffectRef StatusEffectManager::FirstHeld(const Ref<EffectList>& held, bool (*test)(const StatusEffect&, const ScriptRuntime::Object*),
                                                             const ScriptRuntime::Object* object)
{
    if (held == nullptr || test == nullptr || object == nullptr)
        return nullptr;
    // An ended effect can still be in the list while its Ended handlers run, so it is passed over.
    // The first match in list order wins.
    for (const EffectRef& effect : *held.Get())
        if (effect != nullptr && !effect->IsEnded && test(*effect, object))
            return effect;
    return nullptr;
}

void StatusEffectManager::Update()
{
    // Lives for the whole walk, so each effect in this frame counts with the same step.
    StatusEffect::FrameStepScope frame;
    TickScope scope(*this);
    EffectList& effects = *Effects;
    for (int32_t i = effects.Count() - 1; i >= 0; --i)
    {
        // A tick may end other effects as well, which can leave this place past the end of the
        // list.
        if (i >= effects.Count())
            continue;
        StatusEffect* effect = effects[i].operator->();
        if (!effect->IsActive)
            continue;
        // The pointer above holds no reference. Marking the effect lets OnEffectEnded store one in
        // the scope's slot if the list drops it during its tick.
        m_Ticking.effect = effect;
        effect->OnTick();
        m_Ticking.effect = nullptr;
        // An effect that ended itself in its tick is let go only now that the tick returned.
        if (m_Ticking.endedInTick->Get() != nullptr)
            *m_Ticking.endedInTick = nullptr;
    }
}

StatusEffectManager::TickScope::TickScope(StatusEffectManager& manager) : m_Manager(manager), m_Outer(manager.m_Ticking)
{
    // m_Ticking now points into this scope, so the destructor has to put the outer value back,
    // also when a tick raises. A walk inside another gets its own slot.
    manager.m_Ticking = Ticking{nullptr, &m_EndedInTick};
}

StatusEffectManager::TickScope::~TickScope()
{
    m_Manager.m_Ticking = m_Outer;
}

bool StatusEffectManager::Admit(const Ref<EffectList>& held, const EffectRef& effect)
{
    if (!effect->CanStack())
    {
        const StatusEffect& admitted = *effect.Get();
        // Compares the exact dynamic class, so a derived effect does not count as the same kind as
        // its base.
        const std::type_info& kind = typeid(admitted);
        EffectRef existing;
        for (const EffectRef& candidate : *held)
            if (const StatusEffect& heldEffect = *candidate.Get(); typeid(heldEffect) == kind)
            {
                existing = candidate;
                break;
            }
        // Acted on only after the loop, because End may take the effect off the very list being
        // walked.
        if (existing != nullptr)
        {
            if (effect->RefreshesExisting())
            {
                // The held effect is refreshed and the new one is turned away, without an id or a
                // place in Effects. False tells the caller so.
                existing->Reapply();
                return false;
            }
            // The old effect is fully ended before the new one gets its id, so its OnDeactivate
            // comes before the new one's OnApply.
            existing->End();
        }
    }
    // Ids count up from 0 in order of admission. The peer names effects by them, so both sides
    // have to admit the same effects in the same order.
    effect->Id = NextId++;
    effect->add_Ended(m_EndedHandler);
    Effects->Add(effect);
    return true;
}

void StatusEffectManager::Activate(const EffectRef& effect, bool onBattler)
{
    // Apply would ignore an ended effect anyway; returning here also keeps it from being logged as
    // applied.
    if (effect->IsEnded)
        return;
    effect->Apply();
    if (onBattler)
        LogStatusLine("Status effect applied: " + EffectName(*effect) + " #" + std::to_string(effect->Id));
}

StatusEffectManager::EffectRef StatusEffectManager::FindById(int32_t id) const
{
    for (const EffectRef& effect : *Effects)
        if (effect->Id == id)
            return effect;
    return nullptr;
}

void StatusEffectManager::OnEffectEnded(EffectRef effect)
{
    effect->remove_Ended(m_EndedHandler);
    // The effect that is ticking may lose its last holder here: the walk keeps it until
    // its tick returns.
    if (effect.Get() == m_Ticking.effect)
        *m_Ticking.endedInTick = effect;
    // The parameter is a reference of its own, so the log line below can still read the effect
    // after the list lets go.
    Effects->Remove(effect);
    LogStatusLine("Status effect ended: " + EffectName(*effect) + " #" + std::to_string(effect->Id));
}

bool StatusEffectManager::HandlePeerRequest(int32_t kind, int32_t effectId, int32_t seed, bool fromMasterClient)
{
    const std::string what = "status request of kind " + std::to_string(kind) + " for effect #" + std::to_string(effectId);
    if (!fromMasterClient)
    {
        LogStatusLine("Dropped a " + what + ": not from the master client");
        return false;
    }
    // RunSeeded would take an unknown kind for an interval, so it has to be stopped here.
    if (kind != Game::Online::EffectSyncRequest::kExpiryKind && kind != Game::Online::EffectSyncRequest::kIntervalKind)
    {
        LogStatusLine("Dropped a " + what + ": no such kind");
        return false;
    }
    StatusEffectManager* manager = Existing();
    EffectRef effect = manager != nullptr ? manager->FindById(effectId) : nullptr;
    // Ended effects have left the list, so a request that comes too late ends here with a log
    // line.
    if (effect == nullptr)
    {
        LogStatusLine("Dropped a " + what + ": no such effect");
        return false;
    }
    // An expiry may end the effect and take it out of Effects; the local reference holds it until
    // the call returns.
    effect->RunSeeded(kind, seed);
    return true;
}

bool StatusEffectManager::HandlePeerAnswer(int32_t kind, int32_t effectId, bool accepted)
{
    Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance();
    // An answer that is late or repeated matches no pending request and is only logged.
    if (connection != nullptr && connection->ResolveRequest(kind, effectId, accepted))
        return true;
    LogStatusLine("Dropped an answer of kind " + std::to_string(kind) + " for effect #" + std::to_string(effectId) + ": no such request pending");
    return false;
}
} // namespace Game::Abilities

namespace
{
// Effects is registered as a field below; the delegate is not, and it refers to the manager
// itself.
void TraverseStatusEffectManager(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Abilities::StatusEffectManager*>(object)->m_EndedHandler.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::StatusEffectManager, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "StatusEffectManager")
{
    using Game::Abilities::StatusEffectManager;
    c.Traverse(&TraverseStatusEffectManager);
    c.Field("Effects", &StatusEffectManager::Effects);
    c.Field("NextId", &StatusEffectManager::NextId);
    c.Method("ctor", &StatusEffectManager::ctor);
    c.Method("Awake", &StatusEffectManager::Awake);
    c.Method("OnDestroy", &StatusEffectManager::OnDestroy);
    c.Method("Update", &StatusEffectManager::Update);
    c.Method("FindById", &StatusEffectManager::FindById);
    c.Method("OnEffectEnded", &StatusEffectManager::OnEffectEnded);
}
