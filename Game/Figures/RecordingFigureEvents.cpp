/*
 * Connects a recorder to the events of one figure and disconnects it again. Listen creates the
 * recorder, gives it a log, a tag and the figure, and subscribes it. From then on each raise
 * reaches the matching On handler, which keeps the record it carries, if there is one, and appends
 * a line to the log. Subscribing and unsubscribing run through the same list of events, so the two
 * can't drift apart.
 */
#include "Game/Figures/RecordingFigureEvents.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Figures
{
using ScriptRuntime::Ref;

Ref<RecordingFigureEvents> RecordingFigureEvents::Listen(const Ref<FigureInstance>& figure, const std::string& tag, std::shared_ptr<Log> log)
{
    Ref<RecordingFigureEvents> recorder = ScriptRuntime::New<RecordingFigureEvents>();
    // With no log given the recorder makes its own, so the log is never null after Listen, and the
    // handlers write to it unchecked.
    recorder->log = log != nullptr ? std::move(log) : std::make_shared<Log>();
    recorder->tag = tag;
    recorder->figure = figure;
    // Comes after the fields are set: Subscribe dereferences the figure, which must not be null,
    // and a raise needs the log and the tag.
    recorder->Subscribe(true);
    return recorder;
}

// The log and the last records stay, so they can still be read after the recorder has stopped
// listening.
void RecordingFigureEvents::Unlisten()
{
    Subscribe(false);
}

// Cuts each entry after its first dot: "a.Hit" gives "Hit", so a tag should hold no dot itself, as
// "a.b.Hit" would give "b.Hit". An entry without a dot stays whole, since npos + 1 wraps to 0. In
// a shared log the other listeners' events are included.
std::vector<std::string> RecordingFigureEvents::Events() const
{
    std::vector<std::string> events;
    for (const std::string& entry : *log)
        events.push_back(entry.substr(entry.find('.') + 1));
    return events;
}

// Unsubscribing builds new handlers with the same target and method as the ones added, and relies
// on removal matching them by these two.
void RecordingFigureEvents::Subscribe(bool add)
{
    using F = FigureInstance;
    Ref<RecordingFigureEvents> self(this);
    F& f = *figure.Get();
    const auto each = [add](auto subscribe, auto unsubscribe, const auto& handler) { add ? subscribe(handler) : unsubscribe(handler); };
// For Hit and HitHandler this pastes add_Hit, remove_Hit and OnHit, so a further event needs all
// three under its exact name, plus one line below.
#define NUVRO_RECORD_EVENT(Name, HandlerType)                                                                                    \
    each([&](const F::HandlerType& h) { f.add_##Name(h); }, [&](const F::HandlerType& h) { f.remove_##Name(h); },              \
         F::HandlerType(self, &RecordingFigureEvents::On##Name))
    NUVRO_RECORD_EVENT(Changed, ChangedHandler);
    NUVRO_RECORD_EVENT(FigureChanged, FigureHandler);
    NUVRO_RECORD_EVENT(Defeated, ChangedHandler);
    NUVRO_RECORD_EVENT(FigureDefeated, FigureHandler);
    NUVRO_RECORD_EVENT(TurnStarted, ChangedHandler);
    NUVRO_RECORD_EVENT(DamageIncoming, DamageHandler);
    NUVRO_RECORD_EVENT(DamageTaken, DamageHandler);
    NUVRO_RECORD_EVENT(DamageDealing, DamageHandler);
    NUVRO_RECORD_EVENT(DamageDealt, DamageHandler);
    NUVRO_RECORD_EVENT(HealthLost, ChangedHandler);
    NUVRO_RECORD_EVENT(HealIncoming, HealHandler);
    NUVRO_RECORD_EVENT(Healed, HealHandler);
    NUVRO_RECORD_EVENT(HealGiving, HealHandler);
    NUVRO_RECORD_EVENT(HealGiven, HealHandler);
    NUVRO_RECORD_EVENT(HealthGained, ChangedHandler);
    NUVRO_RECORD_EVENT(ModifierApplying, StatChangeHandler);
    NUVRO_RECORD_EVENT(ModifierApplied, StatChangeHandler);
    NUVRO_RECORD_EVENT(DamageDodged, DamageHandler);
    NUVRO_RECORD_EVENT(Hit, HitHandler);
    NUVRO_RECORD_EVENT(HitLate, HitHandler);
    NUVRO_RECORD_EVENT(StatusEffectAdded, StatusEffectHandler);
    NUVRO_RECORD_EVENT(StatusEffectRemoved, StatusEffectHandler);
    NUVRO_RECORD_EVENT(AbilitiesChanged, ChangedHandler);
    NUVRO_RECORD_EVENT(XpChanged, ChangedHandler);
    NUVRO_RECORD_EVENT(LevelChanged, ChangedHandler);
    NUVRO_RECORD_EVENT(HeldItemChanged, ItemHandler);
#undef NUVRO_RECORD_EVENT
}
} // namespace Game::Figures

// The registered fields are the references to script objects; log, tag and healthAtLoss are plain
// C++ members and are not listed.
NUVRO_SCRIPT_CLASS(Game::Figures::RecordingFigureEvents, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Figures.Tests", "RecordingFigureEvents")
{
    using Game::Figures::RecordingFigureEvents;
    c.Field("figure", &RecordingFigureEvents::figure);
    c.Field("lastDamage", &RecordingFigureEvents::lastDamage);
    c.Field("lastHeal", &RecordingFigureEvents::lastHeal);
    c.Field("lastHit", &RecordingFigureEvents::lastHit);
    c.Field("lastModifier", &RecordingFigureEvents::lastModifier);
    c.Field("lastStatusEffect", &RecordingFigureEvents::lastStatusEffect);
    c.Field("lastItem", &RecordingFigureEvents::lastItem);
    c.Field("lastFigure", &RecordingFigureEvents::lastFigure);
}
