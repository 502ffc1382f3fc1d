// The built-in spawner blocks: constant rate, single burst, periodic burst, variable rate
// and set-attribute. Names are resolved to value indices once, at Initialize; a block whose
// values are missing stays inert.

#include <cmath>
#include <cstring>

#include "Modules/VFX/Public/VFXSpawnerSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"

// Resolves in two steps: the name gives an expression index through the task's mappings, and that
// expression gives the value index. If a name is mapped twice, the last mapping wins because the
// loop does not stop early. A missing name or an index outside the expression array gives -1,
// which blocks test for as "not there".
int32_t VFXSpawnerBuiltIn::FindValue(IVFXSystemOwner& owner, const VFXTaskDesc& task, const char* name)
{
    const int32_t nameId = GetPropertyNameID(name);
    int32_t expression = -1;
    for (const VFXMapping& mapping : task.values)
        if (mapping.nameId == nameId)
            expression = mapping.index;
    const dynamic_array<VFXExpression>& expressions = owner.GetAsset().GetInfos().m_Expressions.m_Expressions;
    if (expression < 0 || size_t(expression) >= expressions.size())
        return -1;
    return expressions[expression].valueIndex;
}

// Copies the bits with memcpy because the container hands out integer words. Words that cannot be
// fetched read as 0, so a rate simply adds nothing.
float VFXSpawnerBuiltIn::ReadFloat(const VFXValueContainer& values, int32_t valueIndex)
{
    const uint32_t* words = values.GetWords(valueIndex, 1);
    float value = 0.0f;
    if (words != nullptr)
        std::memcpy(&value, words, 4);
    return value;
}

// Reads two consecutive floats as the ends of a range and picks a point between them. Without a
// generator the first end is returned, which keeps the result fixed. With one, each call moves the
// generator on by one step even if both ends are equal, so adding, dropping or reordering calls
// changes every later draw from the same state.
float VFXSpawnerBuiltIn::RandomRange(const VFXValueContainer& values, int32_t valueIndex, uint32_t* rng)
{
    const uint32_t* words = values.GetWords(valueIndex, 2);
    if (words == nullptr)
        return 0.0f;
    float range[2];
    std::memcpy(range, words, 8);
    if (rng == nullptr)
        return range[0];
    // One xorshift step over four words of state: the oldest word is mixed into t, the others
    // shift down, and the new word lands in rng[3]. t must be taken before rng[0] is overwritten.
    const uint32_t t = rng[0] ^ (rng[0] << 11);
    rng[0] = rng[1];
    rng[1] = rng[2];
    rng[2] = rng[3];
    rng[3] = rng[3] ^ (rng[3] >> 19) ^ t ^ (t >> 8);
    // 0x34000001 scales 0x7FFFFF to exactly 1.
    float scale;
    const uint32_t scaleBits = 0x34000001u;
    std::memcpy(&scale, &scaleBits, 4);
    // The low 23 bits give u from 0 to 1 with both ends included. For a range of 2 to 6, u = 0.5
    // gives 2 + 4 * 0.5 = 4.
    const float u = float(rng[3] & 0x7FFFFFu) * scale;
    return range[0] + (range[1] - range[0]) * u;
}

namespace
{
// Adds rate times delta time on each update, fractions included: a rate of 25 over 0.1 s adds 2.5.
// The part below one particle is carried to the next frame by VFXSpawnerSystem::Update, not here.
class ConstantRate final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState&) override { m_Rate = FindValue(owner, task, "Rate"); }
    void Restart(const VFXValueContainer&, VFXSpawnerState&, uint32_t*) override {}
    void Accumulate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t*) override
    {
        if (m_Rate >= 0)
            state.SetSpawnCount(state.GetSpawnCount() + ReadFloat(values, m_Rate) * state.GetDeltaTime());
    }

private:
    int32_t m_Rate = -1;
};

// Fires once after a delay and then stays quiet until Restart. The delay is drawn at Restart, the
// count only at the moment of firing, so the generator is used at two separate times.
class Burst final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState&) override
    {
        m_Done = false;
        m_Delay = 0.0f;
        m_Count = FindValue(owner, task, "Count");
        m_DelayValue = FindValue(owner, task, "Delay");
    }
    void Restart(const VFXValueContainer& values, VFXSpawnerState&, uint32_t* rng) override
    {
        m_Done = false;
        m_Delay = RandomRange(values, m_DelayValue, rng);
    }
    void Accumulate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng) override
    {
        // m_Done is tested first and set before the count is drawn, so even a burst whose count
        // comes out as 0 uses up the one shot.
        if (m_Done || state.GetTotalTime() < m_Delay || m_Count < 0)
            return;
        m_Done = true;
        state.SetSpawnCount(state.GetSpawnCount() + RandomRange(values, m_Count, rng));
    }

private:
    bool m_Done = false;
    float m_Delay = 0.0f;
    int32_t m_Count = -1;
    int32_t m_DelayValue = -1;
};

// One burst per period. Bursts a frame passed over are caught up in the same update, so a
// period shorter than a frame still gives one burst per period; the catch-up is bounded.
class PeriodicBurst final : public VFXSpawnerBuiltIn
{
public:
    // Bursts beyond the cap are not dropped: m_NextTime stays behind the total time, and the next
    // update goes on from there.
    static constexpr int kMaxBurstsPerUpdate = 256;

    void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState&) override
    {
        m_NextTime = 0.0f;
        m_Count = FindValue(owner, task, "nb");
        m_Period = FindValue(owner, task, "period");
    }
    void Restart(const VFXValueContainer& values, VFXSpawnerState&, uint32_t* rng) override { m_NextTime = RandomRange(values, m_Period, rng); }
    void Accumulate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng) override
    {
        if (m_Count < 0 || m_Period < 0)
            return;
        // With a total time of 1, m_NextTime at 0.25 and a constant period of 0.25, the loop fires
        // at 0.25, 0.5, 0.75 and 1, then leaves m_NextTime at 1.25.
        for (int burst = 0; burst < kMaxBurstsPerUpdate && state.GetTotalTime() >= m_NextTime; ++burst)
        {
            const float previous = m_NextTime;
            // Restart is used here just to draw a new period, which it leaves in m_NextTime. The
            // old time therefore has to be saved first and added back, so that bursts are spaced
            // from the previous due time and not from the frame's time.
            Restart(values, state, rng);
            const float period = m_NextTime;
            m_NextTime = previous + period;
            state.SetSpawnCount(state.GetSpawnCount() + RandomRange(values, m_Count, rng));
            // A period of zero (or less) would never move on: one burst per update.
            if (!(period > 0.0f))
                break;
        }
    }

private:
    float m_NextTime = 0.0f;
    int32_t m_Count = -1;
    int32_t m_Period = -1;
};

// Glides between random rates. A segment runs from m_Time0 to m_Time1 while the rate moves in a
// straight line from m_Rate0 to m_Rate1; when it ends, Advance makes the end rate the next start
// rate, so the rate does not jump.
class VariableRate final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState&) override
    {
        m_Rate0 = m_Rate1 = m_Time0 = m_Time1 = 0.0f;
        m_Count = FindValue(owner, task, "nb");
        m_Period = FindValue(owner, task, "period");
    }
    void Restart(const VFXValueContainer& values, VFXSpawnerState&, uint32_t* rng) override
    {
        // Two calls are needed to fill both ends: the first draws a rate into m_Rate1, the second
        // moves it to m_Rate0 and draws a new m_Rate1. The period drawn by the first call is
        // overwritten, but it still consumes a step of the generator.
        Advance(values, rng, 0.0f);
        Advance(values, rng, 0.0f);
    }
    void Accumulate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t* rng) override
    {
        if (m_Count < 0 || m_Period < 0)
            return;
        const float total = state.GetTotalTime();
        const float dt = state.GetDeltaTime();
        const float span = m_Time1 - m_Time0;
        // Written as a negated comparison so that a NaN span is caught along with zero and
        // negative ones, before the division below.
        if (!(span > 0.0f))
        {
            Advance(values, rng, total);
            state.SetSpawnCount(state.GetSpawnCount() + m_Rate0 * dt);
            return;
        }
        float w = (total - m_Time0) / span;
        // The total time lies before the segment's start, so the start rate is held and not
        // extrapolated backwards.
        if (w < 0.0f)
        {
            state.SetSpawnCount(state.GetSpawnCount() + m_Rate0 * dt);
            return;
        }
        w = std::min(w, 1.0f);
        // The exact comparison works because the line above clamps everything past the end to
        // 1.0f.
        if (w == 1.0f)
        {
            // The new segment starts at the current total time, not at the old m_Time1, so time
            // past the end is not carried over. After the call m_Rate0 is the rate just reached.
            Advance(values, rng, total);
            state.SetSpawnCount(state.GetSpawnCount() + m_Rate0 * dt);
            return;
        }
        // For rates 10 to 20 over 0 to 2 s, a total time of 0.5 gives w = 0.25 and a rate of 12.5;
        // with dt = 0.1 that adds 1.25.
        state.SetSpawnCount(state.GetSpawnCount() + dt * (m_Rate0 + w * (m_Rate1 - m_Rate0)));
    }

private:
    // The rate is drawn before the period. Swapping the two lines would give different values from
    // the same generator state.
    void Advance(const VFXValueContainer& values, uint32_t* rng, float time)
    {
        m_Rate0 = m_Rate1;
        m_Time0 = time;
        m_Rate1 = RandomRange(values, m_Count, rng);
        m_Time1 = RandomRange(values, m_Period, rng) + time;
    }

    float m_Rate0 = 0.0f;
    float m_Rate1 = 0.0f;
    float m_Time0 = 0.0f;
    float m_Time1 = 0.0f;
    int32_t m_Count = -1;
    int32_t m_Period = -1;
};

// Copies one value into the matching attribute of the output event on each update, replacing what
// is there. m_AttributeOffset stays -1 until every check in Initialize has passed, and Accumulate
// uses that as its only sign that the block is active. Just the task's first value mapping is
// used.
class SetAttribute final : public VFXSpawnerBuiltIn
{
public:
    void Initialize(IVFXSystemOwner& owner, const VFXTaskDesc& task, VFXSpawnerState& state) override
    {
        m_AttributeOffset = -1;
        if (task.values.empty())
            return;
        const VFXMapping& mapping = task.values[0];
        const dynamic_array<VFXExpression>& expressions = owner.GetAsset().GetInfos().m_Expressions.m_Expressions;
        if (mapping.index < 0 || size_t(mapping.index) >= expressions.size())
            return;
        const VFXExpression& expression = expressions[mapping.index];
        const int32_t type = expression.GetValueType();
        if (!((type >= VFXValueType::kFloat && type <= VFXValueType::kUint) || type == VFXValueType::kBool))
        {
            ErrorString(FormatString("Invalid VFXValueType: %d", type).c_str());
            return;
        }
        m_ValueOffset = expression.valueIndex;
        m_Words = VFXValueType::GetWordCountQuiet(type);
        const VFXEventAttributeData* data = state.GetEventAttribute() != nullptr ? state.GetEventAttribute()->GetData() : nullptr;
        uint32_t packed;
        // The name must exist with the very same type, and its words must end within the stride.
        // The sum is widened to 64 bits so a large offset cannot wrap round and pass; offset 6
        // with 3 words needs a stride of at least 9.
        if (data != nullptr && data->FindName(mapping.nameId, packed) && VFXAttributeType(packed) == type &&
            uint64_t(VFXAttributeOffset(packed)) + m_Words <= data->GetStride())
            m_AttributeOffset = int32_t(VFXAttributeOffset(packed));
    }
    void Restart(const VFXValueContainer&, VFXSpawnerState&, uint32_t*) override {}
    void Accumulate(const VFXValueContainer& values, VFXSpawnerState& state, uint32_t*) override
    {
        if (m_AttributeOffset < 0)
            return;
        // The source is fetched anew on each update, so changed values are picked up, while the
        // offsets stay as Initialize found them.
        const uint32_t* source = values.GetWords(m_ValueOffset, m_Words);
        uint32_t* destination = state.GetEventAttribute()->GetData()->GetElement(0);
        if (source != nullptr && destination != nullptr)
            std::memcpy(destination + m_AttributeOffset, source, m_Words * 4);
    }

private:
    int32_t m_ValueOffset = -1;
    int32_t m_AttributeOffset = -1;
    uint32_t m_Words = 0;
};
} // namespace

namespace
{
VFXScriptSpawnerTaskFactory s_ScriptSpawnerTaskFactory = nullptr;
}

void SetVFXScriptSpawnerTaskFactory(VFXScriptSpawnerTaskFactory factory)
{
    // Affects only blocks created afterwards; passing nullptr makes custom callback blocks
    // unavailable again.
    s_ScriptSpawnerTaskFactory = factory;
}

// The caller owns the result. VFXSpawnerSystem ends a block with Release and then delete, so a
// factory has to return an object that can be deleted that way. A null result means an unknown
// type, or a custom callback for which there is no factory or the factory returned none.
VFXSpawnerTask* CreateVFXSpawnerTask(int32_t type)
{
    switch (type)
    {
        case kVFXSpawnerConstantRate: return new ConstantRate();
        case kVFXSpawnerBurst: return new Burst();
        case kVFXSpawnerPeriodicBurst: return new PeriodicBurst();
        case kVFXSpawnerVariableRate: return new VariableRate();
        case kVFXSpawnerSetAttribute: return new SetAttribute();
        case kVFXSpawnerCustomCallback: return s_ScriptSpawnerTaskFactory != nullptr ? s_ScriptSpawnerTaskFactory() : nullptr;
        default: return nullptr;
    }
}
