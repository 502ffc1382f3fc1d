// The debris piece on the player loop with a mesh of four vertices and no body: the pushes'
// nine draws after the wait's one, the random opaque colour (red, green, blue drawn in that
// order) of a hit on an object without a colour, the fade that ends on the target exactly,
// and a second hit that starts again from the colours reached.

#include "Game/AbilityEffects/DebrisPiece.h"

#include <gtest/gtest.h>

#include <vector>

#include "Game/AbilityEffects/ScriptMeshTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::AbilityEffects::DebrisPiece;
using NuvroEngine::Color;
using ScriptRuntime::Ref;

// SetUp and Stream both seed with this, which lets a test replay the very draws the piece has
// taken.
constexpr int32_t kDebrisSeed = 321;

// Puts one piece on an object with a mesh filter and keeps a second object without a renderer as
// the thing to hit. When a test body begins, Start has run and ten values have been drawn: one for
// the wait and nine for the first push.
class DebrisPieceTest : public ScriptLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterMeshClass();
        RegisterMeshRendererClass();
        RegisterMeshFilterClass();
    }
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        m_Engine.Install();
        RegisterRandomInternalCalls();
        m_Mesh = ScriptRuntime::New<NuvroEngine::Mesh>();
        m_Mesh->set_vertices(ScriptArrayFrom<NuvroEngine::Vector3>({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
        m_Object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("debris"));
        m_Object->AddComponent<NuvroEngine::MeshFilter>()->set_sharedMesh(m_Mesh.Get());
        m_Other = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("wall"));
        // Seeded right before the component is added, so that the piece's wait takes the first
        // value of the stream.
        NuvroEngine::Random::InitState(kDebrisSeed);
        m_Piece = m_Object->AddComponent<DebrisPiece>();
        // Set before the first frame, because Start reads it there to build the wait.
        m_Piece->PushDelay = 1.0f;
        m_Loop.Frame(0.1);
    }
    void TearDown() override
    {
        m_Piece = nullptr;
        // The filter's mesh is reached through the object, so it has to be destroyed before the
        // object is.
        if (m_Object->GetComponent<NuvroEngine::MeshFilter>()->mesh() != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Object->GetComponent<NuvroEngine::MeshFilter>()->mesh().Get());
        for (NuvroEngine::Object* made : {static_cast<NuvroEngine::Object*>(m_Object.Get()), static_cast<NuvroEngine::Object*>(m_Other.Get()),
                                          static_cast<NuvroEngine::Object*>(m_Mesh.Get())})
            NuvroEngine::Object::DestroyImmediate(made);
        m_Object = m_Other = nullptr;
        m_Mesh = nullptr;
        ScriptLoopTest::TearDown();
        // The mesh engine is removed after the base fixture has been torn down, the reverse of the
        // order in SetUp.
        m_Engine.Remove();
    }
    // The seeded stream's draws from the first on.
    static std::vector<float> Stream(int count)
    {
        // Reseeds the generator the piece also uses and leaves it just past the last draw
        // returned. A caller that still needs the running state has to save it first.
        NuvroEngine::Random::InitState(kDebrisSeed);
        std::vector<float> draws;
        for (int i = 0; i < count; ++i)
            draws.push_back(NuvroEngine::Random::value());
        return draws;
    }
    std::vector<Color> Colours()
    {
        std::vector<Color> colours;
        // Reads the mesh itself, so the tests see what Update has written and not the piece's own
        // arrays.
        Ref<ScriptRuntime::Array<Color>> read = m_Piece->PieceMesh->colors();
        for (int32_t i = 0; i < read->Length(); ++i)
            colours.push_back((*read)[i]);
        return colours;
    }
    static bool Same(Color a, Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    ScriptMeshEngine m_Engine;
    Ref<NuvroEngine::Mesh> m_Mesh;
    Ref<NuvroEngine::GameObject> m_Object;
    Ref<NuvroEngine::GameObject> m_Other;
    Ref<DebrisPiece> m_Piece;
};

TEST_F(DebrisPieceTest, TheWaitTakesOneDrawAndEveryPushNineWhileNothingMoves)
{
    ASSERT_EQ(4, m_Piece->StartColours->Length());
    EXPECT_EQ(nullptr, m_Piece->Body) << "no body: the pushes move nothing";
    for (const Color& colour : Colours())
        EXPECT_TRUE(Same(Color{1, 1, 1, 1}, colour)) << "white at the start";
    // Saved and put back around Stream, which would otherwise rewind the generator under the
    // running push loop.
    const NuvroEngine::Random::State running = NuvroEngine::Random::state();
    const std::vector<float> stream = Stream(1);
    NuvroEngine::Random::set_state(running);
    EXPECT_FLOAT_EQ(1.0f + 4.0f * stream[0], m_Piece->PushWait->m_Seconds);

    // The wait's draw and the first push's nine are taken at the start; past each wait
    // the loop pushes again with nine more.
    for (int frame = 0; frame < 60; ++frame)
        m_Loop.Frame(0.1);
    const NuvroEngine::Random::State now = NuvroEngine::Random::state();
    // Stands the generator after the wait's draw and the first push's nine. Each turn of the loop
    // below then skips one more push until the state matches the one the piece left.
    Stream(10);
    int pushes = 1;
    // The wait lies between 1 and 5 seconds and the 60 frames cover 6, so at least one further
    // push falls due, and far fewer than 12. Reaching 12 means the draws did not come in whole
    // nines.
    for (; pushes < 12; ++pushes)
    {
        const NuvroEngine::Random::State at = NuvroEngine::Random::state();
        if (at.s0 == now.s0 && at.s1 == now.s1 && at.s2 == now.s2 && at.s3 == now.s3)
            break;
        for (int i = 0; i < 9; ++i)
            NuvroEngine::Random::value();
    }
    EXPECT_LT(pushes, 12) << "whole pushes of nine draws each";
    EXPECT_GE(pushes, 2) << "the loop kept pushing";
}

TEST_F(DebrisPieceTest, AHitOnAnObjectWithoutAColourGivesARandomOpaqueColourDrawnRedGreenBlue)
{
    NuvroEngine::Random::InitState(77);
    const float red = NuvroEngine::Random::value(), green = NuvroEngine::Random::value(), blue = NuvroEngine::Random::value();
    // Seeded a second time so that the piece draws the same three values as the test just did.
    NuvroEngine::Random::InitState(77);
    m_Piece->TakeColourOf(m_Other);
    EXPECT_TRUE(Same(Color{red, green, blue, 1.0f}, m_Piece->TargetColour));
    EXPECT_TRUE(m_Piece->Fading);
    for (int32_t i = 0; i < 4; ++i)
    {
        // The durations are drawn after the colour, one per vertex, within the bounds that
        // TakeColourOf passes to Range.
        EXPECT_GE((*m_Piece->FadeDurations)[i], 0.35f);
        EXPECT_LE((*m_Piece->FadeDurations)[i], 1.0f);
    }
}

TEST_F(DebrisPieceTest, TheFadeEndsOnTheTargetExactly)
{
    m_Piece->TakeColourOf(nullptr);
    // Twelve frames of 0.1 make 1.2 seconds, longer than the longest fade of 1.0, so a fade still
    // running afterwards is a failure.
    for (int frame = 0; frame < 12 && m_Piece->Fading; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_FALSE(m_Piece->Fading);
    for (const Color& colour : Colours())
        EXPECT_TRUE(Same(m_Piece->TargetColour, colour));
}

TEST_F(DebrisPieceTest, ASecondHitStartsEveryVertexAgainFromTheColoursReached)
{
    m_Piece->TakeColourOf(nullptr);
    // Two frames make 0.2 seconds, less than the shortest fade of 0.35, so the second hit arrives
    // while every vertex is still on its way.
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    const std::vector<Color> reached = Colours();
    m_Piece->TakeColourOf(nullptr);
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_TRUE(Same(reached[size_t(i)], (*m_Piece->StartColours)[i])) << i;
        // Exact equality holds because no frame runs between the hit and this check.
        EXPECT_EQ(NuvroEngine::Time::time(), (*m_Piece->StartTimes)[i]) << i;
    }
    // Had the colours still been white, the comparison above would also pass for a restart from
    // white.
    EXPECT_FALSE(Same(Color{1, 1, 1, 1}, reached[0])) << "the first fade had begun";
}
} // namespace
