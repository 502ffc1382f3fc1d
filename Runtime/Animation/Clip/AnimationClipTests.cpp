/*
 * Tests a clip's range, its build into compiled form, its events, its additive reference pose, and
 * what its users and dependants see when it goes. The fixture installs a recording builder and a
 * recording event dispatcher through global setters, so a test can add curves or events, trigger
 * the work and compare the recorded strings with a fixed list. The event tests bypass the builder
 * and hand the clip a constant made on the spot. The additive test swaps in a builder that fills
 * in real values, because the pose is calculated from them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Clip/MuscleClipBuilder.h"
#include "Runtime/Animation/Evaluation/ClipSampling.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Records what a clip hands over and compiles every build into a default constant.
class RecordingBuilder : public MuscleClipBuilder
{
public:
    void Begin(float start, float stop, bool hasEvents, float sampleRate) override
    {
        // std::to_string prints a float with six decimals and a bool as 0 or 1, and the rate is
        // cut to an int. A range of 0 to 1/60 without events at 60 samples is logged as "Begin
        // 0.000000 0.016667 0 60".
        m_Log.push_back("Begin " + std::to_string(start) + " " + std::to_string(stop) + " " + std::to_string(hasEvents) + " " + std::to_string(int(sampleRate)));
    }
    void AddPositionCurve(const AnimationCurveVec3&, const core::string& path, bool) override { Add("position", path); }
    void AddRotationCurve(const AnimationCurveQuat&, const core::string& path, bool) override { Add("rotation", path); }
    void AddEulerCurve(const AnimationCurveVec3&, const core::string& path, bool) override { Add("euler", path); }
    void AddScaleCurve(const AnimationCurveVec3&, const core::string& path, bool) override { Add("scale", path); }
    // A float curve arrives with its binding instead of its path, so the log shows the number that
    // CreateGenericBinding below put there: "float 4" for the path "Body".
    void AddFloatCurve(const AnimationCurve&, const GenericBinding& binding, bool) override { Add("float", core::string(std::to_string(binding.path).c_str())); }
    void AddPPtrCurve(const dynamic_array<PPtrKeyframe>&, const GenericBinding& binding) override
    {
        // Logs the flag instead of the path, so a reference curve whose binding was made as one
        // reads "pptr 1".
        Add("pptr", core::string(std::to_string(binding.isPPtrCurve).c_str()));
    }
    // Begin does not reset the count, so after one curve has come in this stays true for later
    // builds with the same builder.
    bool HasCurves() const override { return m_Curves > 0; }
    kolvex::ClipMuscleConstant* CreateMuscleClip(const AnimationClipSettings&, bool, AnimationClipBindingConstant& bindings,
                                                 kolvex::memory::RuntimeBaseAllocator& allocator) override
    {
        // One empty binding is enough for a test to see that the clip keeps what the builder fills
        // in and drops it again in ClearMuscleClip.
        bindings.genericBindings.emplace_back();
        return kolvex::CreateClipMuscleConstant(allocator);
    }
    void CreateGenericBinding(const core::string& path, const TypeRecord*, int32_t, const core::string&, bool isPPtrCurve, GenericBinding& binding) override
    {
        // The path's length stands in for a hash, which keeps the expected log strings readable;
        // two paths of equal length therefore get the same number.
        binding.path = uint32_t(path.size());
        binding.isPPtrCurve = isPPtrCurve ? 1 : 0;
    }

    std::vector<std::string> m_Log;
    int m_Curves = 0;

private:
    // Every curve kind goes through here, so the log order is the order of the builder calls and
    // the count feeds HasCurves.
    void Add(const char* kind, const core::string& path)
    {
        ++m_Curves;
        m_Log.push_back(std::string(kind) + " " + path.c_str());
    }
};

// The dispatcher is a plain function pointer without user data, so the names it records have to
// live outside the fixture.
std::vector<std::string> s_Fired;
void RecordEvent(const AnimationEvent& event, Object*, void*, void*)
{
    s_Fired.push_back(event.functionName.c_str());
}

// The two key times become the curve's range, which is what most callers are after; the values
// only make the keys differ.
AnimationCurveVec3 Vec3CurveAt(float first, float last)
{
    AnimationCurveVec3 curve;
    curve.AppendKey(KeyframeTpl<Vector3f>(first, Vector3f(0, 0, 0)));
    curve.AppendKey(KeyframeTpl<Vector3f>(last, Vector3f(1, 1, 1)));
    return curve;
}

class AnimationClipTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        SetMuscleClipBuilder(&m_Builder);
        SetAnimationEventDispatcher(&RecordEvent);
        // The list outlives the fixture object, so names left by an earlier test would otherwise
        // show up in this one.
        s_Fired.clear();
    }
    void TearDown() override
    {
        // The global setter holds a pointer to a member of this fixture, so it has to be cleared
        // before the fixture is destroyed.
        SetMuscleClipBuilder(nullptr);
        SetAnimationEventDispatcher(nullptr);
        ObjectModelTest::TearDown();
    }
    void RegisterTestClasses() override { RegisterAnimationClipClasses(); }

    AnimationClip& NewClip(const char* name = "clip")
    {
        AnimationClip* clip = NewObject<AnimationClip>();
        clip->SetName(name);
        // Keeps the clips in order of creation; the additive test takes the first one's ID to make
        // up an ID that names no clip.
        m_Clips.push_back(clip);
        return *clip;
    }
    // A looping clip of the given length with events at the times.
    AnimationClip& LoopingClip(float length, std::initializer_list<std::pair<float, const char*>> events)
    {
        AnimationClip& clip = NewClip();
        // The constant comes from the clip's own allocator, as a built one does, so that its
        // memory lives as long as the clip's.
        kolvex::ClipMuscleConstant* constant = kolvex::CreateClipMuscleConstant(clip.GetMuscleClipAllocator());
        constant->m_StopTime = length;
        constant->m_LoopTime = true;
        // The size must not be 0: GetRuntimeMuscleClip answers null for a constant of size 0,
        // whatever the constant holds.
        clip.SetMuscleClip(constant, kolvex::GetClipMuscleConstantBlockSize(*constant));
        // The events are stored as listed and not sorted here, so a caller has to give them in
        // ascending time order.
        for (const auto& [time, name] : events)
        {
            AnimationEvent& event = clip.m_Events.emplace_back();
            event.time = time;
            event.functionName = name;
        }
        return clip;
    }

    RecordingBuilder m_Builder;
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(AnimationClipTest, RangeCoversCurvesReferenceKeysAndEvents)
{
    AnimationClip& empty = NewClip();
    // With no curves, events or compiled clip there is nothing to measure, and the range falls
    // back to (0, 1).
    EXPECT_EQ(std::make_pair(0.0f, 1.0f), empty.GetRange());
    EXPECT_EQ(1.0f, empty.GetRangeEnd());

    AnimationClip& reference = NewClip();
    dynamic_array<PPtrKeyframe> keys;
    keys.push_back({0.5f, 3});
    keys.push_back({2.0f, 4});
    reference.AddPPtrCurve(keys, core::string("a"), NamedObject::GetTypeStatic(), core::string("m_Sprite"), 0);
    // A reference key holds its value for one more sample, so the last key at 2 ends the range at
    // 2 + 1/60 at the default rate of 60. The start stays at the first key, 0.5.
    EXPECT_EQ(std::make_pair(0.5f, 2.0f + 1.0f / 60.0f), reference.GetRange());

    AnimationClip& mixed = NewClip();
    mixed.AddPositionCurve(Vec3CurveAt(0.25f, 1.5f), core::string("b"));
    mixed.AddScaleCurve(Vec3CurveAt(1.0f, 3.0f), core::string("b"));
    AnimationEvent& early = mixed.m_Events.emplace_back();
    early.time = -0.5f;
    AnimationEvent& late = mixed.m_Events.emplace_back();
    late.time = std::numeric_limits<float>::infinity();
    // The curves alone give 0.25 to 3: the earlier start of one and the later end of the other.
    // The event at -0.5 then moves the start, so event times count even before zero.
    EXPECT_EQ(std::make_pair(-0.5f, 3.0f), mixed.GetRange()) << "an infinite event time does not widen the range";

    // The range is cached until the clip is modified.
    mixed.AddPositionCurve(Vec3CurveAt(0.0f, 9.0f), core::string("c"));
    // Adding a curve does not touch the cached pair, so the end is still 3 although a key at 9 is
    // now present.
    EXPECT_EQ(3.0f, mixed.GetRangeEnd());
    // The argument false asks to keep the compiled clip; the cached range is dropped all the same.
    mixed.ClipWasModified(false);
    EXPECT_EQ(9.0f, mixed.GetRangeEnd());
}

TEST_F(AnimationClipTest, CurvesWithoutTypeAreReportedAndLeftOut)
{
    AnimationClip& clip = NewClip("Walk");
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 1));
    clip.AddFloatCurve(curve, core::string("Body/Arm"), nullptr, core::string("m_Alpha"), 0);
    clip.AddFloatCurve(curve, core::string(), nullptr, core::string("m_Beta"), 0);
    dynamic_array<PPtrKeyframe> keys;
    keys.push_back({0, 1});
    clip.AddPPtrCurve(keys, core::string(), nullptr, core::string("m_Sprite"), 0);
    clip.AddPPtrCurve(keys, core::string("Body"), nullptr, core::string("m_Mesh"), 0);
    clip.AddFloatCurve(curve, core::string("Body"), NamedObject::GetTypeStatic(), core::string("m_Gamma"), 0);

    LogCapture log;
    clip.EnsureMuscleClip();
    // The whole text is compared, spaces included. With an empty path the float message has one
    // space before "in" and the reference message has two.
    const std::vector<std::string> expected = {
        "Can't use curve 'm_Alpha' (Body/Arm) in clip 'Walk', because curve type is invalid.",
        "Can't use curve 'm_Beta' in clip 'Walk', because curve type is invalid.",
        "Can't use curve 'm_Sprite'  in clip 'Walk', because curve type is invalid.",
        "Can't use curve 'm_Mesh' (Body) in clip 'Walk', because curve type is invalid.",
    };
    // Stops the test when the counts differ, because the loop below indexes the log by the
    // expected list's size.
    ASSERT_EQ(expected.size(), log.Records().size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i], log.Records()[i].message);
        EXPECT_EQ(kLogTypeError, log.Records()[i].type);
        EXPECT_EQ(clip.GetInstanceID(), log.Records()[i].instanceID);
        EXPECT_EQ("", log.Records()[i].file);
    }
    // Of five curves only m_Gamma has a type, so one curve reaches the builder. The rejected
    // reference curves still count for the range: their key at 0 plus one sample gives the end
    // 1/60, while the float curves alone would end at 0.
    EXPECT_EQ((std::vector<std::string>{"Begin 0.000000 0.016667 0 60", "float 4"}), m_Builder.m_Log) << "reference curves end a sample after their last key";
    EXPECT_TRUE(clip.HasRuntimeMuscleClip());
    EXPECT_EQ(2400u, clip.GetMuscleClipSize());
}

TEST_F(AnimationClipTest, TheBuilderReceivesTheCurvesByKind)
{
    AnimationClip& clip = NewClip();
    // This curve has no keys. It adds nothing to the range but is still handed to the builder.
    clip.AddRotationCurve(AnimationCurveQuat(), core::string("r"));
    clip.AddPositionCurve(Vec3CurveAt(0, 2), core::string());
    clip.AddScaleCurve(Vec3CurveAt(0, 1), core::string("s"));
    clip.m_EulerCurves.emplace_back().path = core::string("e");
    clip.EnsureMuscleClip();
    // The order is fixed by kind, not by the order of adding: the rotation came first above but is
    // logged second. The end 2 comes from the position curve, and its empty path leaves nothing
    // after "position ".
    EXPECT_EQ((std::vector<std::string>{"Begin 0.000000 2.000000 0 60", "position ", "rotation r", "euler e", "scale s"}), m_Builder.m_Log);
    EXPECT_TRUE(clip.m_HasGenericRootTransform);
    EXPECT_EQ(1u, clip.m_ClipBindingConstant.genericBindings.size());
    // The length follows the settings and not the curves: the keys reach 2, but the default start
    // 0 and stop 1 give 1.
    EXPECT_EQ(1.0f, clip.GetLength()) << "the settings' default start and stop";

    clip.ClearMuscleClip();
    EXPECT_EQ(nullptr, clip.GetMuscleClip());
    // The bindings describe the compiled clip, so they have to go along with it.
    EXPECT_TRUE(clip.m_ClipBindingConstant.genericBindings.empty());
}

TEST_F(AnimationClipTest, AClipWithoutUsableCurvesGetsTheEmptyDefaultConstant)
{
    AnimationClip& clip = NewClip();
    clip.EnsureMuscleClip();
    ASSERT_NE(nullptr, clip.GetMuscleClip());
    // Size 0 marks the constant as the empty default. GetMuscleClip still returns it, while
    // GetRuntimeMuscleClip treats the clip as having nothing to play.
    EXPECT_EQ(0u, clip.GetMuscleClipSize());
    EXPECT_EQ(nullptr, clip.GetRuntimeMuscleClip());
    EXPECT_EQ(1.0f, clip.GetLength());
}

TEST_F(AnimationClipTest, LegacyClipsNeverCompile)
{
    AnimationClip& clip = NewClip();
    // The flag is set before EnsureMuscleClip, which then leaves without even calling Begin, as
    // the empty log shows.
    clip.m_Legacy = true;
    clip.AddPositionCurve(Vec3CurveAt(0, 2), core::string("a"));
    clip.EnsureMuscleClip();
    EXPECT_EQ(nullptr, clip.GetMuscleClip());
    EXPECT_TRUE(m_Builder.m_Log.empty());
    // There is no constant to ask, so the getters answer 0 or false. A non-legacy clip without
    // curves answers 1 because it does get a default constant.
    EXPECT_EQ(0.0f, clip.GetLength());
    EXPECT_EQ(0.0f, clip.GetAverageAngularSpeed());
    EXPECT_EQ(0.0f, clip.GetApparentSpeed());
    EXPECT_FALSE(clip.IsLooping());
    EXPECT_FALSE(clip.IsHumanMotion());
}

TEST_F(AnimationClipTest, EventsFireOncePerLapInTheirWindow)
{
    AnimationClip& clip = LoopingClip(1.0f, {{0.5f, "Half"}});
    ClipEventWindow window;
    window.clip = &clip;
    // The event time repeats each lap at 0.5, 1.5, 2.5 and so on. From 0.9 to 2.1 only 1.5 is
    // passed; from 0.4 to 2.6 all three are. Going forward, the window leaves out its start and
    // includes its end, so 0.5 to 0.6 fires nothing and 0.4 to 0.5 fires once. Backward play fires
    // as well, an empty window does not, and -3 to -2 shows that laps before zero stay silent.
    const struct
    {
        float previous, current, speed;
        std::vector<std::string> fired;
    } cases[] = {
        {0.9f, 2.1f, 1.0f, {"Half"}},
        {0.4f, 2.6f, 1.0f, {"Half", "Half", "Half"}},
        {0.5f, 0.6f, 1.0f, {}},
        {0.4f, 0.5f, 1.0f, {"Half"}},
        {0.4f, 0.6f, -0.0f, {}},
        {0.6f, 0.4f, -1.0f, {"Half"}},
        {0.7f, 0.7f, 1.0f, {}},
        {-3.0f, -2.0f, 1.0f, {}},
    };
    for (const auto& c : cases)
    {
        s_Fired.clear();
        window.previousTime = c.previous;
        window.currentTime = c.current;
        // A speed of -0.0 compares equal to 0, so that case shows that a stopped clip fires
        // nothing even when its window crosses the event.
        window.speed = c.speed;
        clip.FireAnimationEvents(window, nullptr);
        EXPECT_EQ(c.fired, s_Fired) << c.previous << " -> " << c.current;
    }
}

TEST_F(AnimationClipTest, AnEventAtZeroIsSkippedInTheLastLapUnlessAsked)
{
    AnimationClip& clip = LoopingClip(1.0f, {{0.0f, "Start"}});
    ClipEventWindow window;
    window.previousTime = 0.5f;
    window.currentTime = 2.5f;
    clip.FireAnimationEvents(window, nullptr);
    // The window from 0.5 to 2.5 passes the lap starts 1 and 2. Only the one at 2 belongs to the
    // lap in which the window ends, so it waits for fireAtZero.
    EXPECT_EQ((std::vector<std::string>{"Start"}), s_Fired) << "t = 1 fires; t = 2 is the last lap's";
    s_Fired.clear();
    window.fireAtZero = true;
    clip.FireAnimationEvents(window, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Start", "Start"}), s_Fired);
}
} // namespace

namespace
{
// Stands for the animator's type, which the clip's motion and human checks look for.
class AnimatorType : public NamedObject
{
public:
    AnimatorType(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return &s_Type; }
    static inline TypeRecord s_Type;
};

class AnimatorCurveTest : public AnimationClipTest
{
protected:
    void RegisterTestClasses() override
    {
        AnimationClipTest::RegisterTestClasses();
        // The clip code finds the animator's type in the registry by its persistent ID, 95, so
        // this small class is enough to take its place.
        RegisterObjectClass({&AnimatorType::s_Type, NamedObject::GetTypeStatic(), "Animator", "", "Animation", 95, sizeof(AnimatorType),
                             &ProduceObjectOfType<AnimatorType>});
    }
};

TEST_F(AnimatorCurveTest, AnimatorCurvesMarkMotionAndHumanClips)
{
    // "RootQ.w" closes the root group, which runs from 7 to 13.
    EXPECT_EQ(13, GetBuiltinBindingIndex("RootQ.w"));
    EXPECT_EQ(-1, GetBuiltinBindingIndex("Hips"));
    // The first name lies in the motion group, 0 to 6. The second is built in too, but the root
    // group marks neither motion nor human. The third is a humanoid name past the root group, and
    // the last is not a built-in name.
    const struct
    {
        const char* attribute;
        bool motion;
        bool human;
    } cases[] = {
        {"MotionT.y", true, false}, {"RootQ.w", false, false}, {"RightHandTDOF.z", false, true}, {"m_Enabled", false, false},
    };
    for (const auto& c : cases)
    {
        AnimationClip& clip = NewClip();
        AnimationCurve curve;
        curve.AddKey(Keyframe(0, 1));
        clip.AddFloatCurve(curve, core::string(), &AnimatorType::s_Type, core::string(c.attribute), 0);
        // The human check has to work from the curves here, since nothing has been compiled yet.
        EXPECT_EQ(c.human, clip.IsHumanMotion()) << c.attribute << " before the compile";
        clip.EnsureMuscleClip();
        // Unlike the human check, this flag is a stored field and is read after the compile that
        // sets it.
        EXPECT_EQ(c.motion, clip.m_HasMotionFloatCurves) << c.attribute;
    }
}
} // namespace

namespace
{
// Builds each clip's constant as constant values chosen by the clip's range end, and
// answers the clip pair's bindings it was given.
class ValueBuilder : public RecordingBuilder
{
public:
    void Begin(float start, float stop, bool hasEvents, float sampleRate) override
    {
        RecordingBuilder::Begin(start, stop, hasEvents, sampleRate);
        // The range end tells the clips apart, because CreateMuscleClip is not told which clip it
        // builds. It works as a map key since 1 and 2 are exact floats.
        m_Stop = stop;
    }
    kolvex::ClipMuscleConstant* CreateMuscleClip(const AnimationClipSettings& settings, bool human, AnimationClipBindingConstant& bindings,
                                                 kolvex::memory::RuntimeBaseAllocator& allocator) override
    {
        kolvex::ClipMuscleConstant* constant = RecordingBuilder::CreateMuscleClip(settings, human, bindings, allocator);
        // A range end without an entry gets an empty vector from operator[], and so a constant
        // without values.
        const std::vector<float>& values = m_Values[m_Stop];
        kolvex::Clip* clip = kolvex::CreateClip(allocator);
        kolvex::AllocateCountedArray(clip->m_ConstantClip.data, uint32_t(values.size()), allocator, 4);
        std::copy(values.begin(), values.end(), clip->m_ConstantClip.data.begin());
        constant->m_Clip.Set(clip);
        kolvex::AllocateCountedArray(constant->m_ValueArrayDelta, uint32_t(values.size()), allocator, 4);
        // Built-in value 20 sits at offset 7 in the reference (range end 2) and at 11 in the other
        // clip. The pose must therefore take the reference's value 7, which is 9, to its own place
        // 11.
        constant->m_IndexArray[20] = m_Stop == 2 ? 7 : 11;
        return constant;
    }
    void ComputeMotionData(kolvex::ClipMuscleConstant&, bool human, kolvex::memory::RuntimeBaseAllocator&) override
    {
        m_Log.push_back(std::string("motion ") + (human ? "human" : "generic"));
    }
    bool CollectClipPairBindings(const AnimationClip&, const AnimationClip&, dynamic_array<ClipPairBinding>& bindings) override
    {
        // Hands out the prepared pairs whatever the two clips are, so the test alone decides which
        // values are matched.
        bindings.assign(m_Pairs.begin(), m_Pairs.end());
        return true;
    }

    std::map<float, std::vector<float>> m_Values;
    std::vector<ClipPairBinding> m_Pairs;
    float m_Stop = 0;
};

// In both lists the first offset belongs to the additive clip and the second to its reference. An
// offset of -1 means that the clip does not hold the value in that form.
ClipPairBinding ClipPair(ClipPairBinding::Kind kind, std::initializer_list<int32_t> offsets, std::initializer_list<int32_t> eulerOffsets = {-1, -1})
{
    ClipPairBinding binding;
    binding.kind = kind;
    std::copy(offsets.begin(), offsets.end(), binding.offset);
    std::copy(eulerOffsets.begin(), eulerOffsets.end(), binding.eulerOffset);
    return binding;
}
} // namespace

TEST_F(AnimationClipTest, AnAdditiveClipTakesItsReferencePoseFromTheReferenceClip)
{
    ValueBuilder builder;
    SetMuscleClipBuilder(&builder);
    // The reference (range end 2): position 1 2 3, a quarter turn about z as a quaternion,
    // float 9, a quarter turn about x as Euler angles, and built-in value 20 at 7.
    builder.m_Values[2] = {1, 2, 3, 0, 0, 0.70710678f, 0.70710678f, 9, 90, 0, 0};
    // This clip (range end 1) holds 16 values.
    builder.m_Values[1] = std::vector<float>(16, 5.0f);
    using Kind = ClipPairBinding::Kind;
    builder.m_Pairs = {
        ClipPair(Kind::kPosition, {0, 0}),
        ClipPair(Kind::kFloat, {3, 7}),
        ClipPair(Kind::kRotation, {4, -1}, {-1, 8}),  // quaternion here, Euler there: converted
        ClipPair(Kind::kRotation, {-1, 3}, {8, -1}),  // Euler here, quaternion there: converted
        ClipPair(Kind::kRotation, {12, 3}, {13, -1}), // both forms here: left at 0
        ClipPair(Kind::kPosition, {14, 9}),           // beyond either clip's values: skipped
    };
    AnimationClip& reference = NewClip("reference");
    reference.AddPositionCurve(Vec3CurveAt(0, 2), core::string("Hips"));
    AnimationClip& clip = NewClip("additive");
    // The curve's content does not matter here. Its end at 1 selects the 16 values, as the end at
    // 2 selects the reference's 11.
    clip.AddPositionCurve(Vec3CurveAt(0, 1), core::string("Hips"));
    clip.m_Settings.hasAdditiveReferencePose = true;
    clip.m_Settings.additiveReferencePoseClip = reference.GetInstanceID();
    clip.m_Settings.startTime = 0.25f;
    clip.m_Settings.mirror = true;
    clip.GenerateMuscleClip();

    const kolvex::ClipMuscleConstant* constant = clip.GetRuntimeMuscleClip();
    ASSERT_NE(nullptr, constant);
    EXPECT_EQ(0.25f, constant->m_StartTime);
    EXPECT_TRUE(constant->m_Mirror);
    ASSERT_EQ(16u, constant->m_ValueArrayReferencePose.m_Count);
    const float* pose = constant->m_ValueArrayReferencePose.begin();
    // Values 0 to 2 are the position and 3 is the float. Values 4 to 7 are the quaternion made
    // from the Euler angles (90, 0, 0), and 8 to 10 the Euler angles made from the turn about z.
    // Value 11 is built-in value 20, and 12 to 15 stay at 0.
    const float expected[16] = {1, 2, 3, 9, 0.70710678f, 0, 0, 0.70710678f, 0, 0, 90, 9, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(expected[i], pose[i], 1e-4f) << "value " << i;
    EXPECT_NE(builder.m_Log.end(), std::find(builder.m_Log.begin(), builder.m_Log.end(), "motion human")) << "built-in value 20 is a humanoid one";
    EXPECT_NE(nullptr, reference.GetRuntimeMuscleClip()) << "the reference was built on the way";

    // Without the flag, or naming something that is not a clip, there is no reference pose.
    for (int32_t id : {reference.GetInstanceID(), m_Clips.front()->GetInstanceID() + 1000})
    {
        // The first pass names the real reference with the flag off; the second sets the flag with
        // an ID that belongs to no clip. Each half of the condition is tested alone.
        clip.m_Settings.hasAdditiveReferencePose = id != reference.GetInstanceID();
        clip.m_Settings.additiveReferencePoseClip = id;
        clip.GenerateMuscleClip();
        EXPECT_EQ(0u, clip.GetRuntimeMuscleClip()->m_ValueArrayReferencePose.m_Count) << id;
    }
    // The local builder dies at the end of this test, so the global pointer has to go back to the
    // fixture's one first.
    SetMuscleClipBuilder(&m_Builder);
}

namespace
{
struct ClipDependant
{
    std::vector<int> reasons;
    bool usersGoneFirst = false;
    UserList* users = nullptr;
    kolvex::DependantLink link;
};

void RecordClipDependant(void* userData, int reason)
{
    ClipDependant& dependant = *static_cast<ClipDependant*>(userData);
    dependant.reasons.push_back(reason);
    // Overwritten at each call, so the test sees the state at the last notification, the one sent
    // by the destruction.
    dependant.usersGoneFirst = dependant.users->size() == 0;
}
} // namespace

TEST_F(AnimationClipTest, MotionIsAbstractAndAClipsDestructionCutsItsUsersThenItsDependants)
{
    EXPECT_EQ(nullptr, Object::Produce(Motion::GetTypeStatic(), Motion::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(207, Motion::GetTypeStatic()->persistentTypeID);

    AnimationClip* clip = NewObject<AnimationClip>();
    UserList user(nullptr);
    clip->AddObjectUser(user);
    ClipDependant dependant;
    // Set before the link is assigned, because the callback reads the list through this pointer.
    dependant.users = &clip->GetUserList();
    dependant.link.Assign(&clip->GetDependants(), &dependant, RecordClipDependant);

    clip->ClipWasModified(true);
    EXPECT_EQ(std::vector<int>{0}, dependant.reasons) << "a cleared runtime clip notifies its dependants with 0";

    Object::DestroyPersistentAware(clip);
    // Destroying the clip adds the reason 1 after the 0 of the change, so a dependant can tell a
    // clip that changed from one that is gone.
    EXPECT_EQ((std::vector<int>{0, 1}), dependant.reasons);
    EXPECT_TRUE(dependant.usersGoneFirst);
    EXPECT_TRUE(dependant.link.IsIdle());
    // The cut works from both ends: the user's own list no longer holds the clip either.
    EXPECT_EQ(0u, user.size());
}
