// The game's sprite animation and object pool, each beside its anchor in the same run:
//   one frame of 200 looping sprite animations of 12 parts, stepped by their components
//       vs a loop writing the same part positions, sprite offsets, rotation angles,
//          scales, opacities and renderer switches straight through the script API, from
//          values already in world units
//   10^4 spawn-release pairs of one sprite effect (an object with a behaviour and a
//   child) through the object pool
//       vs 10^4 clones of the same object made with Object.Instantiate and destroyed
// The objects live on the real player loop of the script tests' fixture, started once.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Game/Core/Services/ObjectPool.h"
#include "Game/Core/SpriteAnimation/SpriteAnimationTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::Core::ObjectPool;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kAnimations = 200;
constexpr int kParts = 12;
constexpr int kFrames = 30;
constexpr int kPairs = 10000;

// What one part shows at one frame, in the units the direct loop writes.
struct PartPose
{
    Vector3 position;
    Vector3 spriteOffset;
    // Degrees about z, turned into a rotation as any script that sets an angle does.
    float angle;
    Sprite2D::Vector3 scale;
    float opacity;
    bool visible;
};

// The script tests' player-loop fixture, started and stopped by hand.
class BenchLoop : public Game::Core::SpriteAnimationLoopTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }

    void MakeAnimations()
    {
        std::vector<Game::Core::TestLayer> layers;
        const char* names[] = {"head", "body", "arm", "leg", "tail", "hat"};
        for (int i = 0; i < kParts; ++i)
            layers.push_back({i + 1, names[i % 6]});
        for (int a = 0; a < kAnimations; ++a)
        {
            Ref<Game::Core::SpriteAnimationAsset> asset = MakeAsset("walk", layers, kFrames);
            for (int i = 0; i < kParts; ++i)
            {
                Game::Core::SpriteLayerData& layer = *asset->Clip()->GetLayer(i + 1);
                for (int f = 0; f < kFrames; ++f)
                {
                    Game::Core::SpriteKeyFrame& key = layer.Keys[static_cast<size_t>(f)];
                    key.SetPosition(Vector3{static_cast<float>(10 * i + f), static_cast<float>(a % 7 + f), 0});
                    key.Anchor = Vector3{static_cast<float>(i), static_cast<float>(f % 5), 0};
                    key.Rotation = static_cast<float>(3 * f + i);
                    key.Scale = Vector3{1.0f + 0.01f * static_cast<float>(f), 1, 1};
                    key.Opacity = 0.5f + 0.01f * static_cast<float>(f);
                }
            }
            Ref<Game::Core::TestPartsAnimationState> state = MakeState();
            state->Loop = true;
            state->set_Asset(asset);
            state->Play();
            m_States.push_back(state);
        }
        // The poses the direct loop writes, taken from the same keys.
        for (Ref<Game::Core::TestPartsAnimationState>& state : m_States)
        {
            for (const Ref<Game::Core::SpritePart>& part : state->Parts())
            {
                std::vector<PartPose> poses;
                const Game::Core::SpriteLayerData& layer = *part->Layer();
                for (int f = 0; f < kFrames; ++f)
                {
                    const Game::Core::SpriteKeyFrame& key = layer.Keys[static_cast<size_t>(f)];
                    const Vector3 anchor = key.Anchor / 100.0f;
                    poses.push_back({key.FlippedPosition / 100.0f, Vector3{-anchor.x, anchor.y, static_cast<float>(layer.Index) * 0.001f},
                                     -key.Rotation, Sprite2D::Vector3{key.Scale.x, key.Scale.y, key.Scale.z + 1},
                                     key.Opacity, key.Visible});
                }
                m_Direct.push_back({static_cast<Game::Core::ToolkitSpritePart*>(part.Get()), Ref<NuvroEngine::Transform>(part->Transform()), part->SpriteTransform, std::move(poses)});
            }
        }
    }
    void StepAnimations()
    {
        for (Ref<Game::Core::TestPartsAnimationState>& state : m_States)
            state->Advance(0.1f);
    }
    void ApplyDirectly()
    {
        m_DirectFrame = (m_DirectFrame + 1) % kFrames;
        for (DirectPart& part : m_Direct)
        {
            const PartPose& pose = part.poses[static_cast<size_t>(m_DirectFrame)];
            part.transform->set_localPosition(pose.position);
            part.sprite->set_localPosition(pose.spriteOffset);
            part.transform->set_localRotation(NuvroEngine::Quaternion::Euler(0, 0, pose.angle));
            Sprite2D::Sprite& sprite = part.part->ToolkitSprite();
            sprite.SetScale(pose.scale);
            Sprite2D::Color color = sprite.GetColor();
            color.a = pose.opacity;
            sprite.SetColor(color);
            part.part->m_SpriteRenderer.SetEnabled(pose.visible);
        }
    }

    void MakePool()
    {
        ObjectPool::ResetStatics();
        m_Pool = ObjectPool::Instance();
        // A sprite effect: a part object with its sprite child and its behaviour.
        m_Template = m_States.front()->CreatePart()->gameObject();
        m_Template->set_name(System::String::New("Spark"));
        m_Objects.push_back(m_Template);
        m_Pool->CreatePool(m_Template, 1);
        m_Name = System::String::New("Spark");
    }
    void SpawnAndRelease()
    {
        for (int i = 0; i < kPairs; ++i)
        {
            Ref<NuvroEngine::GameObject> spark = ObjectPool::SpawnByName(m_Name, Vector3{1, 2, 0});
            ObjectPool::Release(spark, true);
        }
    }
    void CloneAndDestroy()
    {
        for (int i = 0; i < kPairs; ++i)
        {
            Ref<NuvroEngine::GameObject> spark = NuvroEngine::Object::Instantiate(m_Template);
            spark->transform()->set_position(Vector3{1, 2, 0});
            NuvroEngine::Object::DestroyImmediate(spark.Get());
        }
    }
    void Release()
    {
        m_States.clear();
        m_Direct.clear();
        if (m_Pool.Get() != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Pool->gameObject().Get());
        m_Pool = nullptr;
        m_Template = nullptr;
        m_Name = nullptr;
        ObjectPool::ResetStatics();
    }

private:
    struct DirectPart
    {
        Game::Core::ToolkitSpritePart* part;
        Ref<NuvroEngine::Transform> transform;
        Ref<NuvroEngine::Transform> sprite;
        std::vector<PartPose> poses;
    };
    std::vector<Ref<Game::Core::TestPartsAnimationState>> m_States;
    std::vector<DirectPart> m_Direct;
    int m_DirectFrame = 0;
    Ref<ObjectPool> m_Pool;
    Ref<NuvroEngine::GameObject> m_Template;
    Ref<System::String> m_Name;
};

BenchLoop* s_Loop = nullptr;

void BM_SpriteAnimationFrame(benchmark::State& state)
{
    for (auto _ : state)
        s_Loop->StepAnimations();
    state.SetItemsProcessed(state.iterations() * kAnimations * kParts);
}

void BM_DirectPartWrites(benchmark::State& state)
{
    for (auto _ : state)
        s_Loop->ApplyDirectly();
    state.SetItemsProcessed(state.iterations() * kAnimations * kParts);
}

void BM_PoolSpawnRelease(benchmark::State& state)
{
    for (auto _ : state)
        s_Loop->SpawnAndRelease();
    state.SetItemsProcessed(state.iterations() * kPairs);
}

void BM_InstantiateDestroy(benchmark::State& state)
{
    for (auto _ : state)
        s_Loop->CloneAndDestroy();
    state.SetItemsProcessed(state.iterations() * kPairs);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->MakeAnimations();
    loop->MakePool();
    RegisterAlternatingRounds({{"BM_SpriteAnimationFrame", &BM_SpriteAnimationFrame}, {"BM_DirectPartWrites", &BM_DirectPartWrites}});
    RegisterAlternatingRounds({{"BM_PoolSpawnRelease", &BM_PoolSpawnRelease}, {"BM_InstantiateDestroy", &BM_InstantiateDestroy}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_SpriteAnimationFrame", "BM_DirectPartWrites");
        reporter.PrintPair("BM_PoolSpawnRelease", "BM_InstantiateDestroy");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
