#pragma once

#include <bit>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/Tween/TweenEase.h"
#include "Platform/Tween/TweenValues.h"

namespace Tween
{
class Manager;
class Sequence;

enum class LoopType
{
    kRestart, // each loop runs from the start again
    kYoyo,    // every second loop runs backwards
};

// One running animation: a value tween or a sequence of them. Its manager owns it and
// drops it once it is killed or complete; handles stay valid and read as inactive.
class Tween : public std::enable_shared_from_this<Tween>
{
public:
    virtual ~Tween() = default;

    Tween& SetEase(Ease ease);
    Tween& SetEase(int number);
    Tween& SetEase(std::string_view name);
    Tween& SetOvershoot(float overshoot);
    Tween& SetDelay(float seconds);
    // loops < 0 runs forever; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::kRestart);
    // Unscaled tweens advance on the unscaled delta and so still run at time scale 0.
    Tween& SetUnscaled(bool unscaled);
    // Late tweens advance in the manager's LateUpdate instead of its Update, after what
    // the frame's updates moved (a camera following another, say).
    Tween& SetLateUpdate(bool late);
    Tween& SetId(int id);
    Tween& SetTarget(const void* target);
    // A target that can be destroyed: once alive() answers false the tween ends
    // without calling its setter or callbacks again.
    Tween& SetTargetAlive(std::function<bool()> alive);
    Tween& OnUpdate(std::function<void()> callback);
    Tween& OnStepComplete(std::function<void()> callback);
    Tween& OnComplete(std::function<void()> callback);

    // Kills the tween; with complete it first goes to its end (without the callbacks on
    // the way) and calls its completion.
    void Kill(bool complete = false);
    // Goes to the end and calls the completion; nothing for a tween that loops forever.
    void Complete();
    void Pause();
    void Play();
    // Moves to a position in seconds (loops included, delay excluded) without calling
    // the callbacks passed on the way.
    void Goto(float position, bool andPlay = false);

    bool IsActive() const { return !m_Flags.killed; }
    bool IsPlaying() const { return !m_Flags.killed && !m_Flags.paused; }
    bool IsComplete() const { return m_Completed; }
    // One loop's duration, or all loops' (infinity for endless loops).
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    // The elapsed part of the duration in [0, 1]; with loops, of all loops.
    float ElapsedPercentage(bool includeLoops = true) const;

    int Id() const { return m_Id; }
    const void* Target() const { return m_Target; }

protected:
    friend class Manager;
    friend class Sequence;

    // The length of one loop in seconds.
    virtual float LoopDuration() const = 0;
    // Called once, when the tween first leaves its delay: value tweens read their
    // start here.
    virtual void Start() {}
    // Shows the state at a time within one loop; forward tells the direction of travel.
    virtual void Render(float loopTime, bool forward, bool withCallbacks) = 0;

    // Advances by a frame's delta. Most steps of a running tween stay within the loop of
    // the last one with nothing in their way: those take the short path, inline.
    void Advance(float deltaTime)
    {
        float position = m_Position + deltaTime;
        if (!m_Flags.killed && !m_Flags.paused && !m_Flags.hasTargetAlive && !(m_DelayLeft > 0) && m_Flags.started &&
            StepWithinLoop(position))
            return;
        AdvanceSlowly(deltaTime);
    }
    // A forward step that stays in the loop of the last one: no loop ends and nothing
    // completes, so only the state and the update callback are left. False (and nothing
    // done) for any other step.
    bool StepWithinLoop(float position)
    {
        if (!(position >= m_Position && position >= m_LoopStart && position < m_LoopEnd))
            return false;
        m_Position = position;
        float loopTime = position - m_LoopStart;
        if (m_LoopType == LoopType::kYoyo && m_LoopIndex % 2 == 1)
            Render(m_LoopLength - loopTime, false, true);
        else
            Render(loopTime, true, true);
        if (m_Flags.hasOnUpdate && !m_Flags.killed)
            Call(m_OnUpdate);
        return true;
    }
    void AdvanceSlowly(float deltaTime);
    // Moves to a position (loops included) and calls what it passes when asked.
    void SetPosition(float position, bool withCallbacks);
    void RenderLoop(int loop, float loopTime, bool forward, bool withCallbacks);
    bool TargetGone() const { return m_Flags.hasTargetAlive && !m_TargetAlive(); }
    void Call(const std::function<void()>& callback);
    // The loop the last position was in, so that a step within it skips the loop and
    // completion bookkeeping; a change of the loops or the loop's length forgets it.
    void ForgetLoop() { m_LoopEnd = -1; }

    // The fields a frame's step reads come first, the callbacks last, so that a step
    // touches as few cache lines of the tween as it can.
    float m_Position = 0;
    float m_LoopStart = 0, m_LoopEnd = -1, m_LoopLength = 0;
    int m_LoopIndex = 0;
    float m_DelayLeft = 0;
    Ease m_Ease = Ease::kUnset;
    float m_Overshoot = kDefaultOvershoot;
    int m_Loops = 1;
    LoopType m_LoopType = LoopType::kRestart;
    bool m_Unscaled = false;
    bool m_Late = false;
    bool m_Completed = false;
    bool m_Ending = false; // inside Kill with completion or Complete
    // What decides whether a step may take the manager's quick path, in one word that the
    // manager compares with the one state that may.
    struct StepFlags
    {
        bool started = false;
        bool paused = false;
        bool killed = false;
        bool hasTargetAlive = false;
        bool hasOnUpdate = false;
        bool owned = false;      // an item of a sequence (m_Owner set)
        bool yoyo = false;       // m_LoopType is kYoyo
        bool floatValue = false; // a Tweener<float>
        constexpr uint64_t Word() const { return std::bit_cast<uint64_t>(*this); }
    };
    StepFlags m_Flags;
    Sequence* m_Owner = nullptr;

    float m_Delay = 0;
    int m_Id = 0;
    const void* m_Target = nullptr;
    std::function<bool()> m_TargetAlive;
    std::function<void()> m_OnUpdate, m_OnStepComplete, m_OnComplete;
};

// A tween of one value from its current state to an end, through a getter and a setter.
template <typename T>
class Tweener : public Tween
{
public:
    Tweener(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
        : m_End(end), m_Duration(duration), m_Setter(std::move(setter)), m_Getter(std::move(getter))
    {
        m_Flags.floatValue = std::is_same_v<T, float>;
    }

    // The end is an offset from the start.
    Tweener& SetRelative(bool relative = true)
    {
        m_Relative = relative;
        return *this;
    }
    // Runs from value to the current one: the value is set at once.
    Tweener& From(T value)
    {
        m_End = m_Getter();
        m_Start = value;
        m_HasFrom = true;
        m_Setter(value);
        return *this;
    }
    // The duration given is a speed in units per second.
    Tweener& SetSpeedBased(bool speedBased = true)
    {
        m_SpeedBased = speedBased;
        return *this;
    }
    // The values are angles in degrees and the end is taken the short way round from the
    // start (off: the angles run as given, beyond 360 if so).
    Tweener& SetShortestAngles(bool shortest = true)
    {
        m_ShortestAngles = shortest;
        return *this;
    }

protected:
    friend class Manager;

    float LoopDuration() const override { return m_Duration; }

    void Start() override
    {
        if (!m_HasFrom)
            m_Start = m_Getter();
        if (m_Relative && !m_HasFrom)
            m_End = Add(m_Start, m_End);
        else if (m_ShortestAngles)
            m_End = ShortestAngles(m_Start, m_End);
        if (m_SpeedBased)
            m_Duration = m_Duration > 0 ? Distance(m_Start, m_End) / m_Duration : 0.0f;
    }

    void Render(float loopTime, bool, bool) final { SetValueAt(m_Duration > 0 ? loopTime / m_Duration : 1.0f); }
    // Sets the value at a fraction of the loop.
    void SetValueAt(float fraction) { m_Setter(Lerp(m_Start, m_End, Evaluate(m_Ease, fraction, m_Overshoot))); }

    // What a step reads first: see the base's fields.
    T m_Start{};
    T m_End;
    float m_Duration;
    std::function<void(T)> m_Setter;
    std::function<T()> m_Getter;
    bool m_Relative = false;
    bool m_HasFrom = false;
    bool m_SpeedBased = false;
    bool m_ShortestAngles = false;
};

// Shakes a vector around the value it has at the start: `vibrato` shakes per second of
// `strength`, each turning by up to `randomness` degrees from the last, fading to the
// start (or, without fade-out, each at the full strength until the last returns to the
// start). The directions come from the tween's own seed, so one seed gives one shake.
class ShakeTweener : public Tween
{
public:
    ShakeTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter, float duration,
                 Vector3 strength, int vibrato, float randomness, uint32_t seed);
    // Read when the shake starts.
    void SetFadeOut(bool fadeOut) { m_FadeOut = fadeOut; }

protected:
    float LoopDuration() const override { return m_Duration; }
    void Start() override;
    void Render(float loopTime, bool forward, bool withCallbacks) override;

    std::function<Vector3()> m_Getter;
    std::function<void(Vector3)> m_Setter;
    float m_Duration;
    Vector3 m_Strength;
    int m_Vibrato;
    float m_Randomness;
    uint32_t m_Seed;
    bool m_FadeOut = true;
    Vector3 m_Origin;
    std::vector<Vector3> m_Offsets; // one per shake, the last one zero
};

// Punches a vector away from the value it has at the start and lets it swing back:
// `vibrato` swings, each smaller than the last, those back past the start scaled by
// `elasticity` (0 never goes past the start, 1 as far back as forth), ending at the start.
class PunchTweener : public Tween
{
public:
    PunchTweener(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 punch, float duration,
                 int vibrato, float elasticity);

protected:
    float LoopDuration() const override { return m_Duration; }
    void Start() override;
    void Render(float loopTime, bool forward, bool withCallbacks) override;

    std::function<Vector3()> m_Getter;
    std::function<void(Vector3)> m_Setter;
    Vector3 m_Punch;
    float m_Duration;
    int m_Vibrato;
    float m_Elasticity;
    Vector3 m_Origin;
};

// Tweens and callbacks on one time line. Items added to a sequence are run by it, not by
// the manager, and their own delay moves them later on the line.
class Sequence : public Tween
{
public:
    // At the end of the line.
    Sequence& Append(const std::shared_ptr<Tween>& tween);
    // At the start of the item appended last.
    Sequence& Join(const std::shared_ptr<Tween>& tween);
    Sequence& Insert(float time, const std::shared_ptr<Tween>& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

protected:
    float LoopDuration() const override { return m_Duration; }
    void Render(float loopTime, bool forward, bool withCallbacks) override;
    bool Adopt(const std::shared_ptr<Tween>& tween);

    struct Item
    {
        float start;
        std::shared_ptr<Tween> tween;
        std::function<void()> callback;
    };
    std::vector<Item> m_Items;
    float m_Duration = 0;
    float m_LastStart = 0;
    float m_LastTime = -1; // before the line, so that a callback at 0 runs once
};

// Owns and steps the running tweens. Its caller steps it once per frame with the scaled
// and unscaled deltas of its clock.
class Manager
{
public:
    // Told what a tween's getter, setter or callback threw while an update stepped it.
    using FailureHandler = std::function<void(std::exception_ptr)>;

    explicit Manager(uint32_t shakeSeed = 1) : m_ShakeState(shakeSeed ? shakeSeed : 1) {}

    // A tween whose getter, setter or callback throws during an update is killed there (no
    // further calls into it) and the update steps every other tween all the same, so one
    // broken tween cannot stall the rest. Each failure goes to the handler as it happens;
    // without one, the update throws the first failure once every tween has stepped.
    void SetFailureHandler(FailureHandler handler) { m_FailureHandler = std::move(handler); }

    // A tween of the value getter reads to end over duration seconds. A NaN duration is
    // refused with null; zero or less completes on the next update.
    template <typename T>
    std::shared_ptr<Tweener<T>> To(std::function<T()> getter, std::function<void(T)> setter, T end, float duration)
    {
        if (duration != duration)
            return nullptr;
        auto tween = std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), end, duration);
        Add(tween);
        return tween;
    }

    // A tween of a colour's alpha alone: red, green and blue are read anew at each step
    // and written back unchanged, so another tween or the game may change them meanwhile.
    std::shared_ptr<Tweener<float>> Alpha(std::function<Color()> getter, std::function<void(Color)> setter,
                                          float end, float duration)
    {
        return To<float>([getter] { return getter().a; },
                         [getter, setter](float alpha) {
                             Color colour = getter();
                             colour.a = alpha;
                             setter(colour);
                         },
                         end, duration);
    }

    // A shake from this manager's generator; seed 0 takes the next seed from it.
    std::shared_ptr<ShakeTweener> Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                        float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                                        uint32_t seed = 0);

    // A punch of the value getter reads; NaN durations are refused with null.
    std::shared_ptr<PunchTweener> Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                        Vector3 punch, float duration, int vibrato = 10, float elasticity = 1);

    std::shared_ptr<Sequence> NewSequence();

    // Advances the tweens of the update, then (called after the frame's updates) those of
    // the late update, each by the scaled or unscaled delta its tween asks for.
    void Update(float deltaTime, float unscaledDeltaTime) { Step(deltaTime, unscaledDeltaTime, false); }
    void LateUpdate(float deltaTime, float unscaledDeltaTime) { Step(deltaTime, unscaledDeltaTime, true); }

    // Each returns how many running tweens it reached.
    int Kill(const void* target, bool complete = false);
    int KillById(int id, bool complete = false);
    int KillAll(bool complete = false);
    int Complete(const void* target);
    int CompleteById(int id);
    int Pause(const void* target);
    int PauseById(int id);
    int Play(const void* target);
    int PlayById(int id);
    int IsTweening(const void* target) const;
    // With playingOnly, paused tweens are not counted.
    int IsTweeningById(int id, bool playingOnly = false) const;

    // Running tweens, those in sequences not counted.
    int ActiveCount() const;

private:
    // The flags of a float value that may step quickly: started, running, no target to
    // watch, no update callback, restarting loops, outside a sequence.
    static constexpr uint64_t kQuickFloatStep = Tween::StepFlags{.started = true, .floatValue = true}.Word();

    void Step(float deltaTime, float unscaledDeltaTime, bool late);
    // Kills the tween whose step threw and hands the failure on; the first one is kept
    // for the end of the update when there is no handler.
    void Failed(Tween& tween, std::exception_ptr failure, std::exception_ptr& unreported);
    void Add(const std::shared_ptr<Tween>& tween);
    template <typename Match, typename Action>
    int ForEach(Match match, Action action);
    uint32_t NextSeed();

    std::vector<std::shared_ptr<Tween>> m_Tweens;
    uint32_t m_ShakeState;
    FailureHandler m_FailureHandler;
};
}
