#include "Platform/Tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

namespace Tween
{
Tween& Tween::SetEase(Ease ease)
{
    m_Ease = ease;
    return *this;
}

Tween& Tween::SetEase(int number)
{
    m_Ease = EaseFromNumber(number);
    return *this;
}

Tween& Tween::SetEase(std::string_view name)
{
    m_Ease = EaseFromName(name);
    return *this;
}

Tween& Tween::SetOvershoot(float overshoot)
{
    m_Overshoot = overshoot;
    return *this;
}

Tween& Tween::SetDelay(float seconds)
{
    m_Delay = seconds > 0 ? seconds : 0.0f;
    if (!m_Flags.started)
        m_DelayLeft = m_Delay;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type)
{
    m_Loops = loops == 0 ? 1 : (loops < 0 ? -1 : loops);
    m_LoopType = type;
    m_Flags.yoyo = type == LoopType::kYoyo;
    ForgetLoop();
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled)
{
    m_Unscaled = unscaled;
    return *this;
}

Tween& Tween::SetLateUpdate(bool late)
{
    m_Late = late;
    return *this;
}

Tween& Tween::SetId(int id)
{
    m_Id = id;
    return *this;
}

Tween& Tween::SetTarget(const void* target)
{
    m_Target = target;
    return *this;
}

Tween& Tween::SetTargetAlive(std::function<bool()> alive)
{
    m_TargetAlive = std::move(alive);
    m_Flags.hasTargetAlive = static_cast<bool>(m_TargetAlive);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback)
{
    m_OnUpdate = std::move(callback);
    m_Flags.hasOnUpdate = static_cast<bool>(m_OnUpdate);
    return *this;
}

Tween& Tween::OnStepComplete(std::function<void()> callback)
{
    m_OnStepComplete = std::move(callback);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback)
{
    m_OnComplete = std::move(callback);
    return *this;
}

void Tween::Call(const std::function<void()>& callback)
{
    if (!callback || m_Flags.killed)
        return;
    // The callback may kill this tween or replace its callbacks: keep both alive.
    std::shared_ptr<Tween> keep = shared_from_this();
    std::function<void()> copy = callback;
    copy();
}

float Tween::Duration(bool includeLoops) const
{
    float loop = LoopDuration();
    if (!includeLoops)
        return loop;
    if (m_Loops < 0)
        return std::numeric_limits<float>::infinity();
    return loop * static_cast<float>(m_Loops);
}

float Tween::Elapsed(bool includeLoops) const
{
    float loop = LoopDuration();
    if (includeLoops || loop <= 0)
        return m_Position;
    if (m_Completed)
        return loop;
    return m_Position - std::floor(m_Position / loop) * loop;
}

float Tween::ElapsedPercentage(bool includeLoops) const
{
    if (m_Completed)
        return 1.0f;
    float loop = LoopDuration();
    if (loop <= 0)
        return 0.0f;
    if (!includeLoops || m_Loops < 0)
        return Elapsed(false) / loop;
    return m_Position / (loop * static_cast<float>(m_Loops));
}

void Tween::AdvanceSlowly(float deltaTime)
{
    if (m_Flags.killed || m_Flags.paused)
        return;
    if (TargetGone())
    {
        m_Flags.killed = true;
        return;
    }
    if (m_DelayLeft > 0)
    {
        m_DelayLeft -= deltaTime;
        if (m_DelayLeft > 0)
            return;
        deltaTime = -m_DelayLeft;
        m_DelayLeft = 0;
    }
    if (!m_Flags.started)
    {
        m_Flags.started = true;
        Start();
    }
    float position = m_Position + deltaTime;
    if (StepWithinLoop(position))
        return;
    SetPosition(position, true);
}

void Tween::RenderLoop(int loop, float loopTime, bool forward, bool withCallbacks)
{
    if (TargetGone())
    {
        m_Flags.killed = true;
        return;
    }
    if (m_LoopType == LoopType::kYoyo && loop % 2 == 1)
        Render(LoopDuration() - loopTime, !forward, withCallbacks);
    else
        Render(loopTime, forward, withCallbacks);
}

void Tween::SetPosition(float position, bool withCallbacks)
{
    if (m_Flags.killed)
        return;
    const float loop = LoopDuration();
    const bool endless = m_Loops < 0;
    int lastLoop = endless ? 0 : m_Loops - 1;
    bool done;
    int index;
    float loopTime;
    float previous = m_Position;
    if (!(loop > 0))
    {
        // Nothing to run through: the end state at once.
        position = 0;
        done = true;
        index = lastLoop;
        loopTime = 0;
    }
    else
    {
        if (!(position > 0))
            position = 0;
        float total = loop * static_cast<float>(m_Loops);
        done = !endless && position >= total;
        if (done)
        {
            position = total;
            index = lastLoop;
            loopTime = loop;
        }
        else
        {
            index = static_cast<int>(std::floor(position / loop));
            loopTime = position - static_cast<float>(index) * loop;
        }
        if (withCallbacks && position > previous)
        {
            // Each loop passed ends at its end state before the next one begins.
            int from = static_cast<int>(std::floor(previous / loop));
            for (int passed = from; passed < index; ++passed)
            {
                RenderLoop(passed, loop, true, true);
                Call(m_OnStepComplete);
                if (m_Flags.killed)
                    return;
            }
        }
    }
    RenderLoop(index, loopTime, position >= previous, withCallbacks);
    m_Position = position;
    m_Completed = done;
    ForgetLoop();
    if (!done && loop > 0)
    {
        m_LoopIndex = index;
        m_LoopLength = loop;
        m_LoopStart = static_cast<float>(index) * loop;
        m_LoopEnd = endless ? m_LoopStart + loop : std::min(m_LoopStart + loop, loop * static_cast<float>(m_Loops));
    }
    if (m_Flags.killed)
        return;
    if (withCallbacks)
        Call(m_OnUpdate);
    if (!done)
        return;
    if (withCallbacks)
    {
        Call(m_OnStepComplete);
        Call(m_OnComplete);
    }
    // Items of a sequence stay for its next loop; the sequence ends them.
    if (!m_Owner)
        m_Flags.killed = true;
}

void Tween::Kill(bool complete)
{
    if (m_Flags.killed || m_Ending)
        return;
    if (complete && !m_Completed)
    {
        // The end state without the callbacks on the way, then the completion; a kill
        // or completion the callback asks for meanwhile has nothing left to do.
        m_Ending = true;
        if (!m_Flags.started)
        {
            m_Flags.started = true;
            Start();
        }
        m_DelayLeft = 0;
        if (m_Loops < 0)
        {
            // An endless tween ends at the end of the loop it is in.
            int index = LoopDuration() > 0 ? static_cast<int>(std::floor(m_Position / LoopDuration())) : 0;
            RenderLoop(index, LoopDuration(), true, false);
        }
        else
        {
            SetPosition(Duration(true), false);
        }
        m_Completed = true;
        if (m_OnComplete && !TargetGone())
        {
            std::shared_ptr<Tween> keep = shared_from_this();
            std::function<void()> callback = m_OnComplete;
            callback();
        }
        m_Ending = false;
    }
    m_Flags.killed = true;
}

void Tween::Complete()
{
    if (m_Flags.killed || m_Ending || m_Completed || m_Loops < 0)
        return;
    m_Ending = true;
    if (!m_Flags.started)
    {
        m_Flags.started = true;
        Start();
    }
    m_DelayLeft = 0;
    SetPosition(Duration(true), true);
    m_Ending = false;
}

void Tween::Pause()
{
    m_Flags.paused = true;
}

void Tween::Play()
{
    m_Flags.paused = false;
}

void Tween::Goto(float position, bool andPlay)
{
    if (m_Flags.killed)
        return;
    if (!m_Flags.started)
    {
        m_Flags.started = true;
        Start();
    }
    m_DelayLeft = 0;
    SetPosition(position, false);
    if (andPlay)
        m_Flags.paused = false;
}

namespace
{
uint32_t NextRandom(uint32_t& state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A float in [0, 1) from the top 24 bits.
float NextUnit(uint32_t& state)
{
    return static_cast<float>(NextRandom(state) >> 8) * (1.0f / 16777216.0f);
}
}

ShakeTweener::ShakeTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float duration,
                           Vector3 strength, int vibrato, float randomness, uint32_t seed)
    : m_Getter(std::move(getter)), m_Setter(std::move(setter)), m_Duration(duration), m_Strength(strength),
      m_Vibrato(vibrato), m_Randomness(randomness), m_Seed(seed ? seed : 1)
{
}

void ShakeTweener::Start()
{
    constexpr float kDegrees = 3.14159265358979f / 180.0f;
    m_Origin = m_Getter();
    int count = std::max(1, static_cast<int>(static_cast<float>(m_Vibrato) * m_Duration));
    uint32_t state = m_Seed;
    float heading = NextUnit(state) * 360.0f;
    float pitch = 0;
    m_Offsets.clear();
    for (int i = 0; i + 1 < count; ++i)
    {
        // Each shake turns away from the last by up to the randomness and fades linearly
        // unless asked not to.
        heading += 180.0f + (NextUnit(state) * 2.0f - 1.0f) * m_Randomness;
        pitch = (NextUnit(state) * 2.0f - 1.0f) * std::min(m_Randomness, 90.0f);
        float fade = m_FadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(count) : 1.0f;
        float x = std::cos(heading * kDegrees) * std::cos(pitch * kDegrees);
        float y = std::sin(heading * kDegrees) * std::cos(pitch * kDegrees);
        float z = std::sin(pitch * kDegrees);
        m_Offsets.push_back({x * m_Strength.x * fade, y * m_Strength.y * fade, z * m_Strength.z * fade});
    }
    m_Offsets.push_back({});
}

void ShakeTweener::Render(float loopTime, bool, bool)
{
    if (m_Offsets.empty())
        return;
    float count = static_cast<float>(m_Offsets.size());
    float at = m_Duration > 0 ? loopTime / m_Duration * count : count;
    size_t index = static_cast<size_t>(std::max(0.0f, std::floor(at)));
    Vector3 offset;
    if (index >= m_Offsets.size())
    {
        offset = m_Offsets.back();
    }
    else
    {
        Vector3 before = index == 0 ? Vector3{} : m_Offsets[index - 1];
        offset = Lerp(before, m_Offsets[index], at - static_cast<float>(index));
    }
    m_Setter(Add(m_Origin, offset));
}

PunchTweener::PunchTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch,
                           float duration, int vibrato, float elasticity)
    : m_Getter(std::move(getter)), m_Setter(std::move(setter)), m_Punch(punch), m_Duration(duration),
      m_Vibrato(std::max(vibrato, 1)), m_Elasticity(elasticity != elasticity ? 1.0f : std::clamp(elasticity, 0.0f, 1.0f))
{
}

void PunchTweener::Start()
{
    m_Origin = m_Getter();
}

void PunchTweener::Render(float loopTime, bool, bool)
{
    // The swings' peaks at equal steps of the eased time: peak k of n has the size
    // 1 - k / n, forth on even k and back on odd ones; the value runs straight between
    // them, from the start and back to it.
    float fraction = m_Duration > 0 ? Evaluate(m_Ease == Ease::kUnset ? Ease::kLinear : m_Ease,
                                               std::clamp(loopTime / m_Duration, 0.0f, 1.0f), m_Overshoot)
                                    : 1.0f;
    int segments = m_Vibrato + 1;
    float at = fraction * static_cast<float>(segments);
    int index = std::clamp(static_cast<int>(std::floor(at)), 0, segments);
    auto peak = [this](int k) {
        if (k <= 0 || k > m_Vibrato)
            return 0.0f;
        float size = 1.0f - static_cast<float>(k - 1) / static_cast<float>(m_Vibrato);
        return (k - 1) % 2 == 0 ? size : -size * m_Elasticity;
    };
    float weight = index >= segments ? 0.0f : Lerp(peak(index), peak(index + 1), at - static_cast<float>(index));
    m_Setter({m_Origin.x + m_Punch.x * weight, m_Origin.y + m_Punch.y * weight, m_Origin.z + m_Punch.z * weight});
}

bool Sequence::Adopt(const std::shared_ptr<Tween>& tween)
{
    if (!tween || tween.get() == this || tween->m_Owner || tween->m_Flags.killed || tween->m_Flags.started)
        return false;
    tween->m_Owner = this;
    tween->m_Flags.owned = true;
    tween->m_DelayLeft = 0;
    return true;
}

namespace
{
// The time an item takes on a sequence's line; an endless item counts one loop.
float LineLength(const Tween& tween)
{
    float length = tween.Duration(true);
    return std::isinf(length) ? tween.Duration(false) : std::max(0.0f, length);
}
}

Sequence& Sequence::Insert(float time, const std::shared_ptr<Tween>& tween)
{
    if (!Adopt(tween))
        return *this;
    float start = std::max(0.0f, time) + tween->m_Delay;
    m_Items.push_back({start, tween, nullptr});
    m_LastStart = std::max(0.0f, time);
    m_Duration = std::max(m_Duration, start + LineLength(*tween));
    ForgetLoop();
    return *this;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween)
{
    return Insert(m_Duration, tween);
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween)
{
    return Insert(m_LastStart, tween);
}

Sequence& Sequence::AppendInterval(float seconds)
{
    if (seconds > 0)
    {
        m_Duration += seconds;
        ForgetLoop();
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback)
{
    return InsertCallback(m_Duration, std::move(callback));
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback)
{
    time = std::max(0.0f, time);
    m_Items.push_back({time, nullptr, std::move(callback)});
    m_Duration = std::max(m_Duration, time);
    ForgetLoop();
    return *this;
}

void Sequence::Render(float loopTime, bool forward, bool withCallbacks)
{
    float from = m_LastTime;
    // Going forward to an earlier time is a new loop: the line runs again from before 0.
    if (forward && loopTime < from)
        from = -1;
    m_LastTime = loopTime;
    size_t count = m_Items.size();
    for (size_t step = 0; step < count && !m_Flags.killed; ++step)
    {
        // Backwards the items run in reverse, so that the earliest one shows last.
        size_t i = forward ? step : count - 1 - step;
        float start = m_Items[i].start;
        if (m_Items[i].callback)
        {
            bool passed = forward ? (from < start && start <= loopTime) : (loopTime <= start && start < from);
            if (withCallbacks && passed)
            {
                std::function<void()> callback = m_Items[i].callback;
                std::shared_ptr<Tween> keep = shared_from_this();
                callback();
            }
            continue;
        }
        std::shared_ptr<Tween> item = m_Items[i].tween;
        float local = loopTime - start;
        if (item->m_Flags.killed || (local < 0 && !item->m_Flags.started))
            continue;
        if (!item->m_Flags.started)
        {
            item->m_Flags.started = true;
            item->Start();
        }
        item->SetPosition(std::min(std::max(local, 0.0f), LineLength(*item)), withCallbacks);
    }
}

std::shared_ptr<ShakeTweener> Manager::Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                             float duration, Vector3 strength, int vibrato, float randomness,
                                             uint32_t seed)
{
    if (duration != duration)
        return nullptr;
    auto tween = std::make_shared<ShakeTweener>(std::move(getter), std::move(setter), duration, strength, vibrato,
                                                randomness, seed ? seed : NextSeed());
    Add(tween);
    return tween;
}

std::shared_ptr<PunchTweener> Manager::Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                             Vector3 punch, float duration, int vibrato, float elasticity)
{
    if (duration != duration)
        return nullptr;
    auto tween = std::make_shared<PunchTweener>(std::move(getter), std::move(setter), punch, duration, vibrato,
                                                elasticity);
    Add(tween);
    return tween;
}

std::shared_ptr<Sequence> Manager::NewSequence()
{
    auto sequence = std::make_shared<Sequence>();
    Add(sequence);
    return sequence;
}

void Manager::Add(const std::shared_ptr<Tween>& tween)
{
    m_Tweens.push_back(tween);
}

uint32_t Manager::NextSeed()
{
    uint32_t seed = NextRandom(m_ShakeState);
    return seed ? seed : 1;
}

void Manager::Failed(Tween& tween, std::exception_ptr failure, std::exception_ptr& unreported)
{
    tween.m_Flags.killed = true;
    if (m_FailureHandler)
        m_FailureHandler(std::move(failure));
    else if (!unreported)
        unreported = std::move(failure);
}

void Manager::Step(float deltaTime, float unscaledDeltaTime, bool late)
{
    // Tweens made during this update start with the next one.
    size_t count = m_Tweens.size();
    bool ended = false;
    // The tween being stepped: where the walk goes on after one whose step threw. Tweens
    // are only appended during the walk, so each keeps its index until the sweep.
    size_t i = 0;
    // Picked by each tween's unscaled flag; kept in memory, so that the calls out of the
    // loop do not have to save them.
    const float deltas[2] = {deltaTime, unscaledDeltaTime};
    // With both deltas at 0 or more, no step goes backwards: the quick path then needs no
    // test of its own.
    const auto stepAll = [&](auto forward) {
        for (; i < count; ++i)
        {
            // The list keeps each tween alive until the sweep below, whatever its callbacks
            // add or kill, so a plain pointer is enough here.
            Tween* tween = m_Tweens[i].get();
            // The other update's tweens (also when killed: that update sweeps them).
            if (tween->m_Late != late)
                continue;
            float delta = deltas[tween->m_Unscaled ? 1 : 0];
            // The quick path of a float value's step: one comparison of the flags, the loop
            // bounds, then the value set directly. A started tween outside a sequence is
            // past its delay, so the delay needs no test here; a loop is only kept while
            // its length is above 0, so the fraction needs no test either.
            if (tween->m_Flags.Word() == kQuickFloatStep)
            {
                auto& value = static_cast<Tweener<float>&>(*tween);
                float position = value.m_Position + delta;
                if ((forward || position >= value.m_Position) && position >= value.m_LoopStart &&
                    position < value.m_LoopEnd)
                {
                    value.m_Position = position;
                    value.SetValueAt((position - value.m_LoopStart) / value.m_Duration);
                    // The setter may have given the tween an update callback or killed it.
                    if (value.m_Flags.Word() != kQuickFloatStep)
                    {
                        if (value.m_Flags.hasOnUpdate && !value.m_Flags.killed)
                            value.Call(value.m_OnUpdate);
                        ended |= value.m_Flags.killed;
                    }
                    continue;
                }
            }
            if (!tween->m_Owner && !tween->m_Flags.killed)
                tween->Advance(delta);
            ended |= tween->m_Flags.killed || tween->m_Owner;
        }
    };
    // The walk is left only by a throw: the thrower is dropped and the walk goes on after it.
    std::exception_ptr unreported;
    for (;;)
    {
        try
        {
            if (deltaTime >= 0 && unscaledDeltaTime >= 0)
                stepAll(std::true_type{});
            else
                stepAll(std::false_type{});
            break;
        }
        catch (...)
        {
            ended = true;
            Failed(*m_Tweens[i++], std::current_exception(), unreported);
        }
    }
    // Tweens killed or adopted outside an update are swept by the next one that ends any.
    if (ended)
        std::erase_if(m_Tweens, [](const std::shared_ptr<Tween>& tween) { return tween->m_Flags.killed || tween->m_Owner; });
    if (unreported)
        std::rethrow_exception(unreported);
}

template <typename Match, typename Action>
int Manager::ForEach(Match match, Action action)
{
    int reached = 0;
    size_t count = m_Tweens.size();
    for (size_t i = 0; i < count; ++i)
    {
        std::shared_ptr<Tween> tween = m_Tweens[i];
        if (tween->m_Owner || tween->m_Flags.killed || !match(*tween))
            continue;
        ++reached;
        action(*tween);
    }
    return reached;
}

int Manager::Kill(const void* target, bool complete)
{
    return ForEach([target](const Tween& t) { return t.m_Target == target; },
                   [complete](Tween& t) { t.Kill(complete); });
}

int Manager::KillById(int id, bool complete)
{
    return ForEach([id](const Tween& t) { return t.m_Id == id; }, [complete](Tween& t) { t.Kill(complete); });
}

int Manager::KillAll(bool complete)
{
    return ForEach([](const Tween&) { return true; }, [complete](Tween& t) { t.Kill(complete); });
}

int Manager::Complete(const void* target)
{
    return ForEach([target](const Tween& t) { return t.m_Target == target; }, [](Tween& t) { t.Complete(); });
}

int Manager::CompleteById(int id)
{
    return ForEach([id](const Tween& t) { return t.m_Id == id; }, [](Tween& t) { t.Complete(); });
}

int Manager::Pause(const void* target)
{
    return ForEach([target](const Tween& t) { return t.m_Target == target; }, [](Tween& t) { t.Pause(); });
}

int Manager::PauseById(int id)
{
    return ForEach([id](const Tween& t) { return t.m_Id == id; }, [](Tween& t) { t.Pause(); });
}

int Manager::Play(const void* target)
{
    return ForEach([target](const Tween& t) { return t.m_Target == target; }, [](Tween& t) { t.Play(); });
}

int Manager::PlayById(int id)
{
    return ForEach([id](const Tween& t) { return t.m_Id == id; }, [](Tween& t) { t.Play(); });
}

int Manager::IsTweening(const void* target) const
{
    int count = 0;
    for (const std::shared_ptr<Tween>& tween : m_Tweens)
        count += !tween->m_Owner && !tween->m_Flags.killed && tween->m_Target == target;
    return count;
}

int Manager::IsTweeningById(int id, bool playingOnly) const
{
    int count = 0;
    for (const std::shared_ptr<Tween>& tween : m_Tweens)
        count += !tween->m_Owner && !tween->m_Flags.killed && tween->m_Id == id && (!playingOnly || !tween->m_Flags.paused);
    return count;
}

int Manager::ActiveCount() const
{
    int count = 0;
    for (const std::shared_ptr<Tween>& tween : m_Tweens)
        count += !tween->m_Owner && !tween->m_Flags.killed;
    return count;
}
}
