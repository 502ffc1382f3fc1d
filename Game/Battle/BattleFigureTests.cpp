// The figure's visuals on the code-built battle scene: private material instances, states
// on the four animators, layer weights, the reactions to hits, the knock-out's slow
// motion, the vanish cue, skins and the reset of a reused figure.

#include "Game/Battle/BattleFigure.h"

#include <gtest/gtest.h>

#include "Game/Battle/BattleVisualTexts.h"
#include "Game/Battle/BattleVisualsTestSupport.h"
#include "Game/Battle/FigurePresentation.h"
#include "Game/Battle/RecordingBattleEvents.h"

namespace
{
using Game::Battle::BattleFigure;
using Game::Battle::HitResult;
using NuvroEngine::Color;
using NuvroEngine::Vector3;
namespace Texts = Game::Battle::VisualTexts;

// Slack for values that pass through transform or tween arithmetic, such as positions and the two
// fading alphas; values written once and read back are compared exactly.
constexpr float kTolerance = 1e-5f;

// Compares the channels exactly, so it suits colours that were just set, not one in the middle of
// a fade. The checks are non-fatal, so one failing channel does not hide the others.
void ExpectColor(Color expected, Color actual, const char* what)
{
    EXPECT_EQ(expected.r, actual.r) << what;
    EXPECT_EQ(expected.g, actual.g) << what;
    EXPECT_EQ(expected.b, actual.b) << what;
    EXPECT_EQ(expected.a, actual.a) << what;
}

// Voice lines by record, for the figures' hurt and defeat voices.
class TestVoices : public Game::Battle::FigurePresentation
{
public:
    // Installs itself for as long as the object lives, so a test declares it as a local before the
    // hits that should find voices. The destructor installs null, which keeps no pointer to a dead
    // local behind.
    TestVoices() { Install(this); }
    ~TestVoices() override { Install(nullptr); }
    // The record is ignored: every figure gets the same table, and null until a test fills
    // m_Table.
    ScriptRuntime::Ref<Game::Battle::FigureVoiceTable> Voices(Game::Figures::FigureStats&) override { return m_Table; }
    ScriptRuntime::Ref<Game::Battle::FigureVoiceTable> m_Table;
};

// Builds the battle scene and a small set of material assets, then lets each test make its own
// figure with MakeFigure. The assets are chosen so that some share a main texture and shader and
// others do not, since the figure groups its instances by that. The helpers read results back from
// the fake graphics and animators, which the figure writes to.
class BattleFigureTest : public BattleVisualsTest
{
protected:
    void SetUp() override
    {
        BattleVisualsTest::SetUp();
        BuildVisualBattle();
        AddBattlePools();
        m_Shader = m_Graphics->NewShader();
        m_Skin = m_Graphics->NewTexture();
        // This asset's main texture becomes the figure's base texture, because its renderer is the
        // first one added to the model.
        m_First = m_Graphics->NewMaterial(m_Graphics->NewTexture(), m_Shader);
        m_Shared = m_Graphics->NewMaterial(m_Graphics->NewTexture(), m_Shader);
        // Another asset of the same texture and shader as m_Shared.
        m_Twin = m_Graphics->NewMaterial(m_Graphics->MainTextureOf(m_Shared.Get()), m_Shader);
        // Has a texture and a shader of its own, so it never merges with m_Shared and needs a
        // separate instance.
        m_Other = m_Graphics->NewMaterial(m_Graphics->NewTexture(), m_Graphics->NewShader());
        m_PartMaterial = m_Graphics->NewMaterial(m_Graphics->NewTexture(), m_Shader);
        // Takes m_First's texture on purpose: the third part then counts as wearing the base
        // texture, and a skin change reaches it.
        m_ThirdMaterial = m_Graphics->NewMaterial(m_Graphics->MainTextureOf(m_First.Get()), m_Shader);
        // The skin test's paint entry names this same path, which is how ApplySkin gets to m_Skin.
        m_Graphics->AddResource("Skins/Blue", m_Skin);
    }
    void TearDown() override
    {
        // The fixture's references go before the base class tears down the scene and fakes they
        // belong to.
        m_Figure = nullptr;
        m_Shader = nullptr;
        m_Skin = nullptr;
        m_First = m_Shared = m_Twin = m_Other = m_PartMaterial = m_ThirdMaterial = nullptr;
        m_Renderers.clear();
        m_Parts.clear();
        BattleVisualsTest::TearDown();
    }

    // Puts the renderer on a child object of its own and remembers it in m_Renderers. Tests use
    // the creation order as index: for the first figure made, 0 to 4 are the model's, 5 the extra
    // part's, 6 the fourth's and 7 the third's. A second figure appends behind these.
    Ref<NuvroEngine::Renderer> AddRenderer(const GameObjectRef& parent, const char* name, const Ref<NuvroEngine::Material>& material)
    {
        Ref<NuvroEngine::Renderer> renderer = Made(name, parent)->AddComponent<NuvroEngine::MeshRenderer>();
        m_Graphics->Renderer(renderer.Get()).material = material;
        m_Renderers.push_back(renderer);
        return renderer;
    }
    // Makes an animator part whose layers are numbered by their place in the list: 0 is the base
    // layer, 1 is kLayerA and 2 is kLayerB. The weight checks below index by these numbers.
    Ref<NuvroEngine::Animator> AddPart(const GameObjectRef& root, const char* name, bool hasState = true)
    {
        GameObjectRef part = Made(name, root);
        Ref<NuvroEngine::Animator> animator = part->AddComponent<NuvroEngine::Animator>();
        m_Animators->SetLayers(animator.Get(), {"Base", Texts::kLayerA, Texts::kLayerB});
        // States are registered under their full path, such as "Base Layer.Idle", while the tests
        // ask for the short name "Idle". A part made with hasState false knows none of them.
        if (hasState)
            for (const char* state : {"Idle", Texts::kMinorHitState, Texts::kMajorHitState, Texts::kKnockoutState, Texts::kRecoverState})
                m_Animators->AddKnownState(animator.Get(), 0, std::string("Base Layer.") + state);
        m_Parts.push_back(animator);
        return animator;
    }
    // A figure with a model of five renderers (two of the first asset, two assets of one
    // texture and shader, one other), an extra and a fourth part, a third part, and its
    // effect anchor at (2, 4, 6); the second side's record is bound to it.
    Ref<BattleFigure> MakeFigure(float zScale = 1.0f)
    {
        GameObjectRef root = Made("figure");
        // The root stays inactive until the figure's animators and anchor are assigned, so that
        // they are in place when the figure wakes and sets up its materials.
        root->SetActive(false);
        // A z scale of -1 makes a figure that faces the other way.
        root->transform()->set_localScale(Vector3{1, 1, zScale});
        Ref<NuvroEngine::Animator> main = AddPart(root, "model");
        GameObjectRef model = main->gameObject();
        // The vanish test sends its cue through this helper, so it has to sit on the same object
        // as the main animator.
        model->AddComponent<Game::Core::AnimatorHelper>();
        AddRenderer(model, "body", m_First);
        AddRenderer(model, "bodyAgain", m_First);
        AddRenderer(model, "sharedA", m_Shared);
        AddRenderer(model, "sharedB", m_Twin);
        AddRenderer(model, "other", m_Other);
        Ref<NuvroEngine::Animator> extra = AddPart(root, "extra");
        AddRenderer(extra->gameObject(), "extraBody", m_PartMaterial);
        // Created before the third part, so in m_Renderers the fourth part's renderer comes before
        // the third's.
        Ref<NuvroEngine::Animator> fourth = AddPart(root, "fourth");
        AddRenderer(fourth->gameObject(), "fourthBody", m_Other);
        Ref<NuvroEngine::Animator> third = AddPart(root, "third");
        AddRenderer(third->gameObject(), "thirdBody", m_ThirdMaterial);
        GameObjectRef anchor = Made("effectAnchor", root);
        // Set in world space, so the point is the same for a mirrored root. Half its height gives
        // the (2, 2, 6) the hit effect is expected at.
        anchor->transform()->set_position(Vector3{2, 4, 6});

        Ref<BattleFigure> figure = root->AddComponent<BattleFigure>();
        figure->m_Animator = main;
        figure->m_ExtraAnimator = extra;
        figure->m_FourthAnimator = fourth;
        figure->m_ThirdAnimator = third;
        figure->m_EffectAnchor = anchor->transform();
        root->SetActive(true);
        // Bound after activation. The scene's own figures hold the team's records as well, so the
        // tests compare handler counts before and after rather than with fixed numbers.
        figure->SetStats((*m_Battle->m_SecondTeam.Get())[0]);
        m_Figure = figure;
        return figure;
    }
    // The kind comes last here but second in the HitResult constructor. The bonus is no
    // constructor argument and is set afterwards; amount and bonus together make the hit's total.
    Ref<HitResult> Hit(int32_t amount, int32_t bonus, int32_t kind)
    {
        Ref<HitResult> hit = ScriptRuntime::New<HitResult>(amount, kind, true);
        hit->criticalBonus = bonus;
        return hit;
    }
    Color Flash(const Ref<NuvroEngine::Material>& material) { return m_Graphics->ColorOf(material.Get(), Texts::kFlashColorProperty); }
    // Gives the state names in the order they were played, so back() is the latest one and an
    // empty list means that the animator was never asked to play.
    std::vector<std::string> PlaysOf(const Ref<NuvroEngine::Animator>& animator)
    {
        std::vector<std::string> plays;
        for (const NuvroEngine::TestAnimatorCalls::PlayCall& play : m_Animators->Of(animator.Get()).plays)
            plays.push_back(play.stateName);
        return plays;
    }
    // The effects out of the pool, by name, with their positions and turns.
    std::vector<GameObjectRef> ActiveEffects(const char* name)
    {
        std::vector<GameObjectRef> active;
        Ref<ScriptRuntime::Array<GameObjectRef>> objects = NuvroEngine::Object::FindObjectsOfType<NuvroEngine::GameObject>();
        // Matches the exact object name, which for a spawned effect is the last part of its
        // resource name, such as "HitMinor".
        for (const GameObjectRef& object : *objects.Get())
            if (object->name()->ToUtf8() == name)
                active.push_back(object);
        return active;
    }

    Ref<BattleFigure> m_Figure;
    Ref<NuvroEngine::Shader> m_Shader;
    Ref<NuvroEngine::Texture> m_Skin;
    Ref<NuvroEngine::Material> m_First, m_Shared, m_Twin, m_Other, m_PartMaterial, m_ThirdMaterial;
    std::vector<Ref<NuvroEngine::Renderer>> m_Renderers;
    std::vector<Ref<NuvroEngine::Animator>> m_Parts;
};

// Follows each renderer to the instance it ended up with, then checks which renderers share one
// and which asset it came from.
TEST_F(BattleFigureTest, TheModelGetsPrivateInstancesSharedByMaterialTextureAndShader)
{
    Ref<BattleFigure> figure = MakeFigure();
    const Ref<NuvroEngine::Material>& body = figure->BodyMaterial();
    ASSERT_NE(nullptr, body);
    EXPECT_NE(m_First.Get(), body.Get());
    // Reads the renderer's present material, so after set-up it returns the private instance and
    // not the asset passed to AddRenderer.
    auto materialOf = [this](size_t renderer) { return m_Graphics->Renderer(m_Renderers[renderer].Get()).material.Get(); };
    EXPECT_EQ(body.Get(), materialOf(0));
    EXPECT_EQ(body.Get(), materialOf(1)) << "a renderer of the first renderer's asset shares the body instance";
    EXPECT_NE(m_Shared.Get(), materialOf(2));
    EXPECT_EQ(materialOf(2), materialOf(3)) << "one instance for two assets of one main texture and shader";
    EXPECT_NE(materialOf(2), materialOf(4));
    // Five renderers leave two entries: m_Shared and m_Twin share one and m_Other has the second.
    // The body instance, used by the first two renderers, is held apart and is not listed.
    ASSERT_EQ(2, figure->BodyMaterialEntries()->Length());
    EXPECT_EQ(materialOf(2), (*figure->BodyMaterialEntries().Get())[0]->material.Get());
    EXPECT_EQ(m_Graphics->MainTextureOf(m_Shared.Get()).Get(), (*figure->BodyMaterialEntries().Get())[0]->initialTexture.Get());

    const Ref<NuvroEngine::Material>& extra = figure->ExtraMaterial();
    ASSERT_NE(nullptr, extra);
    EXPECT_EQ(extra.Get(), materialOf(5));
    EXPECT_EQ(extra.Get(), materialOf(6)) << "the fourth part shares the extra part's instance";
    // The shared instance is a copy of the extra part's asset, so the fourth part's own asset,
    // m_Other, is replaced by it.
    EXPECT_EQ(m_PartMaterial.Get(), m_Graphics->Material(extra.Get()).source);
    ASSERT_EQ(1, figure->ThirdMaterialEntries()->Length());
    EXPECT_EQ(materialOf(7), (*figure->ThirdMaterialEntries().Get())[0]->material.Get());
    EXPECT_NE(m_ThirdMaterial.Get(), materialOf(7));
    EXPECT_EQ(m_Graphics->MainTextureOf(m_First.Get()).Get(), figure->m_BaseTexture.Get());
}

// The record is held here by its own reference, because the figure lets go of it when it is
// destroyed.
TEST_F(BattleFigureTest, DestroyingTheFigureFreesBothInstancesAndLeavesItsRecord)
{
    Ref<BattleFigure> figure = MakeFigure();
    Ref<Game::Figures::FigureStats> record = figure->Stats();
    // Taken while the figure is bound. Other figures of the scene may be counted in it, so the
    // check after the destruction is for exactly one handler fewer.
    const size_t handlers = record->m_DamageTaken.Count();
    EXPECT_GE(handlers, 1u);
    // The plain pointers are taken before the destruction and serve only as identities to look up
    // in the list of destroyed objects; they are not dereferenced.
    const ScriptRuntime::Object* body = figure->BodyMaterial().Get();
    const ScriptRuntime::Object* extra = figure->ExtraMaterial().Get();
    NuvroEngine::Object::DestroyImmediate(figure->gameObject().Get());
    const std::vector<const ScriptRuntime::Object*>& destroyed = m_Graphics->Destroyed();
    EXPECT_NE(destroyed.end(), std::find(destroyed.begin(), destroyed.end(), body));
    EXPECT_NE(destroyed.end(), std::find(destroyed.begin(), destroyed.end(), extra));
    EXPECT_EQ(handlers - 1, record->m_DamageTaken.Count());
    EXPECT_EQ(nullptr, figure->Stats());
}

TEST_F(BattleFigureTest, AStateTheMainAnimatorLacksTouchesNoPart)
{
    Ref<BattleFigure> figure = MakeFigure();
    Ref<Game::Battle::RecordingBattleEvents> events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    figure->add_StatePlayed(BattleFigure::StateEvent::Handler(events, &Game::Battle::RecordingBattleEvents::OnText));
    auto announced = [&events] { return static_cast<int>(events->m_Log.size()); };
    // Hidden beforehand so that a failed play which still activated the part would be noticed.
    figure->m_ExtraAnimator->gameObject()->SetActive(false);
    // The main animator decides for the whole figure: when it lacks the state, the call returns
    // false before a part is shown, played or announced.
    EXPECT_FALSE(figure->PlayState(Text("Missing"), true, 0.0f));
    for (const Ref<NuvroEngine::Animator>& part : m_Parts)
        EXPECT_TRUE(PlaysOf(part).empty());
    EXPECT_FALSE(figure->m_ExtraAnimator->gameObject()->activeSelf());
    EXPECT_EQ(0, announced());

    // A successful play without announcement still shows and plays the parts; only the StatePlayed
    // event stays silent.
    EXPECT_TRUE(figure->PlayState(Text("Idle"), false, 0.25f));
    EXPECT_EQ(0, announced());
    EXPECT_TRUE(figure->m_ExtraAnimator->gameObject()->activeSelf()) << "a played part is shown";
    EXPECT_TRUE(figure->PlayStateNow(Text("Idle"), true));
    EXPECT_EQ(1, announced());
    EXPECT_EQ("Idle", events->m_Log[0]);
    for (const Ref<NuvroEngine::Animator>& part : m_Parts)
    {
        // Two plays for each part: the quiet one at 0.25 and the announced one, which PlayStateNow
        // starts at 0. Index 0 is therefore the quiet play.
        ASSERT_EQ(2u, m_Animators->Of(part.Get()).plays.size());
        EXPECT_EQ(0, m_Animators->Of(part.Get()).plays[0].layer);
        EXPECT_EQ(0.25f, m_Animators->Of(part.Get()).plays[0].normalizedTime);
    }
    // Main, extra, fourth, third: in the fakes' record of every play.
    std::vector<const ScriptRuntime::Object*> order;
    // The per-animator lists cannot show the order between animators, so it is read from the
    // fakes' common call record, selected by the full method signature.
    for (const ScriptRuntime::FakeCallRecord& call : m_Animators->Fakes().CallsOf("NuvroEngine.Animator::Play(System.Int32,System.Int32,System.Single)"))
        order.push_back(call.receiver);
    // Two successful calls on four animators make eight plays; the missing state added none.
    ASSERT_EQ(8u, order.size());
    const std::vector<const ScriptRuntime::Object*> expected = {figure->m_Animator.Get(), figure->m_ExtraAnimator.Get(), figure->m_FourthAnimator.Get(),
                                                                figure->m_ThirdAnimator.Get()};
    // The first four receivers are those of the first successful call.
    EXPECT_EQ(expected, std::vector<const ScriptRuntime::Object*>(order.begin(), order.begin() + 4));
}

TEST_F(BattleFigureTest, LayerWeightsAreClampedWholeOnTheExtraPartsAndSetOnlyOnChange)
{
    Ref<BattleFigure> figure = MakeFigure();
    struct Case
    {
        float weight;
        float mainAndThird;
        float extraAndFourth;
    };
    // Weights are clamped to 0 to 1 for the main and third animators. The extra and fourth get
    // only 0 or 1, and one half still counts as 0: 0.5 gives 0.5 and 0, while 0.51 gives 0.51 and
    // 1. Each case differs from the one before it, so each one leads to a write.
    const Case cases[] = {{1.7f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.0f}, {0.51f, 0.51f, 1.0f}, {-2.0f, 0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        figure->set_LayerWeightB(c.weight);
        // Index 2 is the layer of set_LayerWeightB, because AddPart lists it third.
        EXPECT_EQ(c.mainAndThird, m_Animators->Of(figure->m_Animator.Get()).weights[2]) << c.weight;
        EXPECT_EQ(c.mainAndThird, m_Animators->Of(figure->m_ThirdAnimator.Get()).weights[2]) << c.weight;
        EXPECT_EQ(c.extraAndFourth, m_Animators->Of(figure->m_ExtraAnimator.Get()).weights[2]) << c.weight;
        EXPECT_EQ(c.extraAndFourth, m_Animators->Of(figure->m_FourthAnimator.Get()).weights[2]) << c.weight;
    }
    const size_t sets = m_Animators->Of(figure->m_Animator.Get()).weightSets.size();
    figure->set_LayerWeightB(-2.0f);
    EXPECT_EQ(sets, m_Animators->Of(figure->m_Animator.Get()).weightSets.size()) << "the stored value again does nothing";
    // A name that matches no layer is ignored without a write.
    figure->SetLayerWeightByName(Text("NoSuchLayer"), 1.0f);
    EXPECT_EQ(sets, m_Animators->Of(figure->m_Animator.Get()).weightSets.size());
    figure->m_Animator->gameObject()->SetActive(false);
    // Layer A is still at 0 here, so 1 is a real change; what holds the write back is the inactive
    // model and not the equal-value check.
    figure->set_LayerWeightA(1.0f);
    EXPECT_EQ(sets, m_Animators->Of(figure->m_Animator.Get()).weightSets.size()) << "a hidden model takes no weights";
}

TEST_F(BattleFigureTest, TheFrozenAndHastedLooksAreWrittenToBothMaterialsOnlyOnChange)
{
    Ref<BattleFigure> figure = MakeFigure();
    struct Case
    {
        const char* property;
        // Member pointers let one loop body test both looks through their own setter and getter.
        void (BattleFigure::*set)(float);
        float (BattleFigure::*get)() const;
    } cases[] = {
        {BattleFigure::kFreezeIntensityProperty, &BattleFigure::set_FreezeIntensity, &BattleFigure::FreezeIntensity},
        {BattleFigure::kHasteIntensityProperty, &BattleFigure::set_HasteIntensity, &BattleFigure::HasteIntensity},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(0.0f, ((*figure.Get()).*c.get)()) << c.property;
        ((*figure.Get()).*c.set)(0.75f);
        EXPECT_EQ(0.75f, ((*figure.Get()).*c.get)()) << c.property;
        EXPECT_EQ(0.75f, m_Graphics->FloatOf(figure->BodyMaterial().Get(), c.property)) << c.property;
        EXPECT_EQ(0.75f, m_Graphics->FloatOf(figure->ExtraMaterial().Get(), c.property)) << c.property;
        // Counts writes rather than comparing values, since writing 0.75 a second time would leave
        // the same value and go unseen.
        const int writes = m_Graphics->Material(figure->BodyMaterial().Get()).floatWrites;
        ((*figure.Get()).*c.set)(0.75f);
        EXPECT_EQ(writes, m_Graphics->Material(figure->BodyMaterial().Get()).floatWrites) << c.property << ": the same value again";
    }
}

TEST_F(BattleFigureTest, AMinorHitFlashesBothMaterialsAndPutsItsEffectAtHalfTheAnchorsHeight)
{
    // Runs once for each facing; only the turn of the spawned effect should differ.
    for (float zScale : {1.0f, -1.0f})
    {
        Ref<BattleFigure> figure = MakeFigure(zScale);
        figure->HitReactionMinor();
        EXPECT_EQ(Texts::kMinorHitState, PlaysOf(figure->m_Animator).back());
        ExpectColor(Color{1, 1, 1, 1}, Flash(figure->BodyMaterial()), "flash");
        ExpectColor(Color{1, 1, 1, 1}, Flash(figure->ExtraMaterial()), "flash");
        // Half of the 0.4 second fade. The alpha then is 1 - (1 - cos(pi/4)), about 0.707.
        StepFor(0.2);
        // In-sine at half time: 1 - sin(pi/4) of the way done, so alpha cos(pi/4)... of 1.
        const float half = 1.0f - (1.0f - std::cos(0.5f * 3.14159265f / 2.0f));
        // The wide tolerance allows for time moving in frames, so the fade need not be sampled
        // exactly at its middle.
        EXPECT_NEAR(half, Flash(figure->BodyMaterial()).a, 0.03f);
        EXPECT_NEAR(Flash(figure->BodyMaterial()).a, Flash(figure->ExtraMaterial()).a, kTolerance);
        // Brings the total to 0.45 seconds, past the end of the fade, where alpha has to be
        // exactly 0.
        StepFor(0.25);
        EXPECT_EQ(0.0f, Flash(figure->BodyMaterial()).a);
        EXPECT_EQ(0.0f, Flash(figure->ExtraMaterial()).a);

        std::vector<GameObjectRef> effects = ActiveEffects("HitMinor");
        ASSERT_EQ(1u, effects.size()) << zScale;
        const Vector3 at = effects[0]->transform()->position();
        EXPECT_NEAR(2.0f, at.x, kTolerance);
        // The anchor's y of 4 is halved; x and z are kept.
        EXPECT_NEAR(2.0f, at.y, kTolerance);
        EXPECT_NEAR(6.0f, at.z, kTolerance);
        EXPECT_NEAR(zScale < 0 ? 180.0f : 0.0f, effects[0]->transform()->localEulerAngles().y, 1e-3f) << zScale;
        // The effect goes back to the pool so that the second pass again finds exactly one active
        // "HitMinor".
        Game::Core::ObjectPool::Release(effects[0], true);
        NuvroEngine::Object::DestroyImmediate(figure->gameObject().Get());
    }
}

TEST_F(BattleFigureTest, HitsReactByKindAndTotalAndAnAvoidedHitOnlyShowsAndSounds)
{
    struct Case
    {
        const char* name;
        int32_t amount;
        int32_t bonus;
        int32_t kind;
        bool avoided;
        bool showText;
        const char* state;       // the last state played, "" for none
        const char* effect;      // the effect spawned, "" for none
        std::vector<std::string> sounds;
    };
    // Kind 2 gives the minor reaction and kind 1 the major one, while kind 0 does nothing and
    // makes no sound. A total of 0 still sounds but has no reaction. A bonus of 5 keeps the minor
    // state but changes the effect to "Damage". An avoided hit plays no state: it shows either the
    // text or the "Avoid" effect, depending on showText.
    const Case cases[] = {
        {"minor", 10, 0, 2, false, true, Texts::kMinorHitState, "HitMinor", {Texts::kDefaultHitSound}},
        {"major", 10, 0, 1, false, true, Texts::kMajorHitState, "HitMajor", {Texts::kDefaultHitSound}},
        {"kind 0", 10, 0, 0, false, true, "", "", {}},
        {"total 0", 0, 0, 2, false, true, "", "", {Texts::kDefaultHitSound}},
        {"critical", 10, 5, 2, false, true, Texts::kMinorHitState, "Damage", {Texts::kDefaultHitSound}},
        {"avoided with text", 10, 0, 2, true, true, "", "", {Texts::kAvoidSound}},
        {"avoided with effect", 10, 0, 2, true, false, "", "Avoid", {Texts::kAvoidSound}},
    };
    for (const Case& c : cases)
    {
        // A new figure for each case starts with an empty play list, so an empty state name in the
        // table means that nothing was played at all.
        Ref<BattleFigure> figure = MakeFigure();
        // The sound fake belongs to the fixture and keeps its requests between cases, so they are
        // cleared before each hit.
        m_Sounds->m_Requests.clear();
        Ref<HitResult> hit = Hit(c.amount, c.bonus, c.kind);
        hit->dodged = c.avoided;
        hit->showText = c.showText;
        figure->OnHitResult(hit);
        const std::vector<std::string> plays = PlaysOf(figure->m_Animator);
        EXPECT_EQ(std::string(c.state), plays.empty() ? std::string() : plays.back()) << c.name;
        if (*c.effect != '\0')
        {
            EXPECT_EQ(1u, ActiveEffects(c.effect).size()) << c.name;
        }
        EXPECT_EQ(c.sounds, PlayedSounds()) << c.name;
        const std::vector<Ref<Game::Battle::DamagePopup>> popups = ShownPopups();
        if (c.avoided && c.showText)
        {
            ASSERT_EQ(1u, popups.size()) << c.name;
            EXPECT_EQ("Missed!", popups[0]->m_MainText->text()->ToUtf8());
        }
        else if (c.avoided)
        {
            EXPECT_TRUE(popups.empty()) << c.name;
        }
        // Popups and effects are pooled and outlive the figure, so they are released here or the
        // next case would count them too.
        for (const Ref<Game::Battle::DamagePopup>& popup : popups)
            Game::Core::ObjectPool::Release(popup->gameObject(), true);
        for (const char* effect : {"HitMinor", "HitMajor", "Damage", "Avoid"})
            for (const GameObjectRef& spawned : ActiveEffects(effect))
                Game::Core::ObjectPool::Release(spawned, true);
        NuvroEngine::Object::DestroyImmediate(figure->gameObject().Get());
    }
}

// Covers the voice draw first, while the figure is healthy, and the defeat afterwards, because
// setting the health to 0 changes how all later hits are handled.
TEST_F(BattleFigureTest, ADefeatingHitKnocksOutOnlyWithItsFlagAndAHurtVoicePlaysOnADraw)
{
    TestVoices voices;
    voices.m_Table = ScriptRuntime::New<Game::Battle::FigureVoiceTable>();
    voices.m_Table->m_HurtVoices = ScriptRuntime::New<Game::Core::RandomSoundSet>();
    voices.m_Table->m_HurtVoices->m_SoundNames->Add(Text("ouch"));
    // With a chance of 1 the voice is sure to play, so the exact sound list can be checked: the
    // hit sound first and then the voice.
    voices.m_Table->m_HurtVoices->m_Chance = 1.0f;

    Ref<BattleFigure> figure = MakeFigure();
    figure->OnHitResult(Hit(10, 0, 2));
    EXPECT_EQ((std::vector<std::string>{Texts::kDefaultHitSound, "ouch"}), PlayedSounds());
    EXPECT_EQ(m_Sounds->m_Requests.back().group, Game::Core::SoundGroup::VoiceGroup);

    // With an even chance, the seeded draw decides.
    voices.m_Table->m_HurtVoices->m_Chance = 0.5f;
    for (int32_t seed : {1, 2, 3, 4, 5, 6})
    {
        // The generator is seeded twice with the same number: once to read the draw in advance,
        // and again so that the figure gets the same draw.
        NuvroEngine::Random::InitState(seed);
        const bool plays = NuvroEngine::Random::value() < 0.5f;
        NuvroEngine::Random::InitState(seed);
        m_Sounds->m_Requests.clear();
        // The prediction takes the voice's draw to be the first after seeding, so a random number
        // drawn earlier in the reaction would shift it. This hit therefore has flagA off.
        Ref<HitResult> unscattered = Hit(10, 0, 1);
        unscattered->flagA = false;
        figure->OnHitResult(unscattered);
        // Two requests are the hit sound and the voice; one is the hit sound alone.
        EXPECT_EQ(plays ? 2u : 1u, m_Sounds->m_Requests.size()) << seed;
    }

    // From here on, each hit finds the record at zero health and counts as a defeat.
    figure->Stats()->CurrentHealth = 0;
    Ref<HitResult> defeat = Hit(10, 0, 2);
    defeat->knockout = false;
    figure->OnHitResult(defeat);
    // The hits in the loop were of kind 1 and left the major state as the last one, so finding the
    // minor state here shows that this hit was played.
    EXPECT_EQ(Texts::kMinorHitState, PlaysOf(figure->m_Animator).back()) << "without the flag a defeat reacts as a hit";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    // A hit from the helper has the knockout flag on, and at zero health it takes the knock-out
    // path with its slow motion.
    figure->OnHitResult(Hit(10, 0, 2));
    EXPECT_EQ(Texts::kKnockoutState, PlaysOf(figure->m_Animator).back());
    EXPECT_EQ(0.25f, NuvroEngine::Time::timeScale());
}

// A battle the game starts without its sound player still sees its figures hit and knocked
// out: only the sounds are missing.
TEST_F(BattleFigureTest, WithoutASoundPlayerHitsAndKnockOutsStillPlay)
{
    // Removed before the figure is made, so its set-up runs without a player as well.
    Game::Core::ISoundPlayer::SetInstance(nullptr);
    Ref<BattleFigure> figure = MakeFigure();
    figure->OnHitResult(Hit(10, 0, 2));
    EXPECT_EQ(Texts::kMinorHitState, PlaysOf(figure->m_Animator).back());
    Ref<HitResult> avoided = Hit(10, 0, 2);
    avoided->dodged = true;
    // The avoided hit asks for a sound of its own, so this path also has to cope with the missing
    // player.
    figure->OnHitResult(avoided);
    figure->Stats()->CurrentHealth = 0;
    figure->OnHitResult(Hit(10, 0, 2));
    EXPECT_EQ(Texts::kKnockoutState, PlaysOf(figure->m_Animator).back());
    // The recorder still exists but is no longer the installed player, so no request may have
    // reached it.
    EXPECT_TRUE(m_Sounds->m_Requests.empty());
}

TEST_F(BattleFigureTest, AKnockOutSlowsTimeAndRestartsWhileRecoverLeavesTheScale)
{
    Ref<BattleFigure> figure = MakeFigure();
    figure->Knockout();
    ExpectColor(Color{1, 1, 1, 1}, Flash(figure->BodyMaterial()), "flash");
    EXPECT_EQ(0.25f, NuvroEngine::Time::timeScale());
    EXPECT_EQ(1u, ActiveEffects("HitMinor").size());
    // One second of unscaled delay, then half a second up to 1.
    StepFor(0.9);
    EXPECT_EQ(0.25f, NuvroEngine::Time::timeScale());
    // At 1.25 seconds the delay is over and the rise is halfway through its half second, so the
    // scale lies strictly between 0.25 and 1.
    StepFor(0.35);
    const float rising = NuvroEngine::Time::timeScale();
    EXPECT_GT(rising, 0.25f);
    EXPECT_LT(rising, 1.0f);

    figure->Knockout();
    EXPECT_EQ(0.25f, NuvroEngine::Time::timeScale()) << "a second knock-out starts again";
    // Exactly one tween may carry the id; a leftover from the first knock-out would go on writing
    // the time scale alongside the new one.
    EXPECT_EQ(1, Tweening::TweenHost::Manager().IsTweeningById(Texts::kSlowMotionTweenId));
    // Delay and rise take 1.5 seconds together, counted from the second knock-out.
    StepFor(1.6);
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());

    figure->Knockout();
    // Stops in the middle of the rise again, so that a scale frozen by Recover differs from both
    // 0.25 and 1.
    StepFor(1.25);
    const float before = NuvroEngine::Time::timeScale();
    figure->Recover();
    EXPECT_EQ(0, Tweening::TweenHost::Manager().IsTweeningById(Texts::kSlowMotionTweenId));
    // Long enough for the rise to have finished if its tween were still running.
    StepFor(0.5);
    EXPECT_EQ(before, NuvroEngine::Time::timeScale()) << "Recover leaves the time scale where the slow motion had it";
    // Recover clears the colour channels as well as alpha, unlike ResetVisuals, which leaves white
    // with alpha 0.
    ExpectColor(Color{0, 0, 0, 0}, Flash(figure->BodyMaterial()), "flash");
    ExpectColor(Color{0, 0, 0, 0}, Flash(figure->ExtraMaterial()), "flash");
    EXPECT_EQ(Texts::kRecoverState, PlaysOf(figure->m_Animator).back());
}

TEST_F(BattleFigureTest, TheVanishCueHidesTheModelAndAnnouncesTheEnd)
{
    Ref<BattleFigure> figure = MakeFigure();
    Ref<Game::Battle::RecordingBattleEvents> events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    figure->add_AnimationDone(Game::Battle::BattleEvent<>::Handler(events, &Game::Battle::RecordingBattleEvents::OnEvent));
    Ref<NuvroEngine::AnimationEvent> other = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
    // Any text other than the vanish cue must leave the figure alone; this one goes through the
    // animator's helper, the way a clip's event arrives.
    other->set_stringParameter(Text("Footstep"));
    figure->m_Animator->GetComponent<Game::Core::AnimatorHelper>()->ForwardEvent(other);
    EXPECT_TRUE(events->m_Log.empty());
    Ref<NuvroEngine::AnimationEvent> vanish = ScriptRuntime::New<NuvroEngine::AnimationEvent>();
    vanish->set_stringParameter(Text(Texts::kVanishCue));
    // Handed straight to the handler. It hides all four animator parts, spawns the effect, plays
    // the sound and then raises AnimationDone once.
    figure->OnAnimatorEvent(vanish);
    for (const Ref<NuvroEngine::Animator>& part : m_Parts)
        EXPECT_FALSE(part->gameObject()->activeSelf());
    EXPECT_EQ(1u, ActiveEffects("Vanish").size());
    EXPECT_EQ(std::vector<std::string>{Texts::kVanishSound}, PlayedSounds());
    EXPECT_EQ(std::vector<std::string>{"event"}, events->m_Log);
}

TEST_F(BattleFigureTest, ASkinNumberWithoutEntryRestoresTheSetUpTexturesAndStillAnnounces)
{
    Ref<BattleFigure> figure = MakeFigure();
    Ref<Game::Figures::FigureDefinition> definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>();
    Ref<Game::Figures::FigurePaint> entry = ScriptRuntime::New<Game::Figures::FigurePaint>();
    // The number 2 is matched with PaintId and not with the place in the list: the only entry sits
    // at index 0, yet ApplySkin(2) finds it.
    entry->PaintId = 2;
    entry->TextureName = Text("Skins/Blue");
    definition->Skins->Add(entry);
    figure->Stats()->Definition = definition;
    Ref<Game::Battle::RecordingBattleEvents> events = ScriptRuntime::New<Game::Battle::RecordingBattleEvents>();
    figure->add_SkinChanged(BattleFigure::SkinEvent::Handler(events, &Game::Battle::RecordingBattleEvents::OnSkin));

    const Ref<NuvroEngine::Texture> base = figure->m_BaseTexture;
    // The third part started on the base texture and the shared entry did not, so between them
    // they cover both outcomes of a skin change.
    Ref<Game::Battle::MaterialEntry> third = (*figure->ThirdMaterialEntries().Get())[0];
    Ref<Game::Battle::MaterialEntry> shared = (*figure->BodyMaterialEntries().Get())[0];
    figure->ApplySkin(2);
    EXPECT_EQ(m_Skin.Get(), m_Graphics->MainTextureOf(figure->BodyMaterial().Get()).Get());
    EXPECT_EQ(m_Skin.Get(), m_Graphics->MainTextureOf(figure->ExtraMaterial().Get()).Get());
    EXPECT_EQ(m_Skin.Get(), m_Graphics->MainTextureOf(third->material.Get()).Get()) << "an entry on the base texture takes the skin";
    EXPECT_EQ(m_Skin.Get(), m_Graphics->TextureOf(third->material.Get(), Texts::kSecondaryTextureProperty).Get());
    EXPECT_EQ(shared->initialTexture.Get(), m_Graphics->MainTextureOf(shared->material.Get()).Get()) << "another texture keeps its own";

    // No entry has this number, so the body and extra materials get the base texture and each
    // listed entry its own initialTexture. For the extra material that is the body's base texture
    // and not the one its own asset had.
    figure->ApplySkin(7);
    EXPECT_EQ(base.Get(), m_Graphics->MainTextureOf(figure->BodyMaterial().Get()).Get());
    EXPECT_EQ(base.Get(), m_Graphics->MainTextureOf(figure->ExtraMaterial().Get()).Get());
    EXPECT_EQ(third->initialTexture.Get(), m_Graphics->MainTextureOf(third->material.Get()).Get());
    // The event is raised for both calls; the recorder logs "none" when it comes without a paint
    // entry.
    EXPECT_EQ((std::vector<std::string>{"2", "none"}), events->m_Log);
    // Destroys the definition only if the engine object is still alive.
    if (NuvroEngine::Object::op_Implicit(definition.Get()))
        NuvroEngine::Object::DestroyImmediate(definition.Get());
}

TEST_F(BattleFigureTest, ResetVisualsReturnsAReusedFigureToNeutral)
{
    Ref<BattleFigure> figure = MakeFigure();
    // Size and facing are both changed, because the reset sets the whole scale to 1 and so also
    // turns a mirrored figure back.
    figure->transform()->set_localScale(Vector3{2, 2, -2});
    figure->set_LayerWeightA(1.0f);
    figure->set_LayerWeightB(0.5f);
    figure->m_ThirdAnimator->gameObject()->SetActive(false);
    // Kept here because the reset drops the figure's record, whose handler count is still needed.
    Ref<Game::Figures::FigureStats> record = figure->Stats();
    const size_t handlers = record->m_DamageTaken.Count();
    figure->ResetVisuals();
    EXPECT_EQ((Vector3{1, 1, 1}), figure->transform()->localScale());
    // White with alpha 0: the flash is invisible, and only alpha has to change to show it.
    ExpectColor(Color{1, 1, 1, 0}, Flash(figure->BodyMaterial()), "flash");
    EXPECT_EQ(0.0f, figure->LayerWeightA());
    EXPECT_EQ(0.0f, figure->LayerWeightB());
    // Index 1 is layer A. The animator itself must be back at 0, not just the figure's stored
    // value.
    EXPECT_EQ(0.0f, m_Animators->Of(figure->m_Animator.Get()).weights[1]);
    EXPECT_TRUE(figure->m_ThirdAnimator->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, figure->Stats());
    EXPECT_EQ(handlers - 1, record->m_DamageTaken.Count());
}

// Covers three of the record's events; the damage event is counted in the tests for destruction
// and reset.
TEST_F(BattleFigureTest, TheRecordsNoticesAndVariantSwitchReachTheFigureOnlyWhileItHoldsTheRecord)
{
    Ref<BattleFigure> figure = MakeFigure();
    // A record of its own: the scene's figures hold the team's records too.
    Ref<Game::Figures::FigureStats> record = ScriptRuntime::New<Game::Figures::FigureStats>(77);
    // The figure already holds a team record, so this call first takes its handlers off that one
    // and then binds the new record.
    figure->SetStats(record);
    struct Counts
    {
        size_t amounts, values, variants;
    };
    // Reads the live counts on each call; the value kept in bound is the state while the figure
    // holds the record.
    auto counts = [&] { return Counts{record->m_AmountNotice.Count(), record->m_ValueNotice.Count(), record->m_VariantChanged.Count()}; };
    const Counts bound = counts();
    EXPECT_GE(bound.amounts, 1u);
    EXPECT_GE(bound.values, 1u);
    EXPECT_GE(bound.variants, 1u);
    // The switch of variant recovers the figure's look.
    figure->HitReactionMinor();
    ExpectColor(Color{1, 1, 1, 1}, Flash(figure->BodyMaterial()), "a hit's flash");
    // Raised on the record and not on the figure, so the change of look proves that the handler is
    // really connected.
    record->m_VariantChanged.Invoke();
    ExpectColor(Color{0, 0, 0, 0}, Flash(figure->BodyMaterial()), "recovered");
    EXPECT_EQ(Texts::kRecoverState, PlaysOf(figure->m_Animator).back());
    // Null is allowed and only unbinds: each of the three events loses exactly one handler.
    figure->SetStats(nullptr);
    EXPECT_EQ(bound.amounts - 1, record->m_AmountNotice.Count());
    EXPECT_EQ(bound.values - 1, record->m_ValueNotice.Count());
    EXPECT_EQ(bound.variants - 1, record->m_VariantChanged.Count());
}
} // namespace
