/*
 * Sets up and tears down everything a sprite animation test needs around the loop fixture it
 * extends. A test calls MakeAsset and MakeState, or MakePlayer, which makes its assets itself.
 * Hosts and assets are kept in lists so that they last for the whole test and can be released at
 * its end. CreatePart takes its material from a static that SetUp fills and TearDown empties, so
 * parts are to be made between the two.
 */
#pragma once
// Test support: sprite animation components on the real player loop. Assets are built in
// code (image layers with one key per frame, shown on every frame), parts are made in
// code as the part prefab would give them (a part object with a sprite child carrying
// the base material), and the toolkit collection holds a sprite of each layer's name.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Core/SpriteAnimation/SpriteAnimationPlayer.h"
#include "Game/Core/SpriteAnimation/ToolkitSpriteAnimationState.h"
#include "Game/Toolkits/SpriteRenderer/TestMaterialColors.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
// Makes its parts in code; counts them.
class TestPartsAnimationState : public ToolkitSpriteAnimationState
{
public:
    // Each call makes a new pair of objects and never hands out an earlier part, so m_Created
    // tells a test whether parts were reused or built again.
    ScriptRuntime::Ref<SpritePart> CreatePart() override
    {
        ++m_Created;
        using NuvroEngine::GameObject;
        ScriptRuntime::Ref<GameObject> partObject = ScriptRuntime::New<GameObject>(System::String::New("new part"));
        ScriptRuntime::Ref<GameObject> spriteObject = ScriptRuntime::New<GameObject>(System::String::New("sprite"));
        // The false keeps the child's local placement as it is instead of preserving its world
        // position.
        spriteObject->transform()->SetParent(partObject->transform(), false);
        ScriptRuntime::Ref<ToolkitSpritePart> part = partObject->AddComponent<ToolkitSpritePart>();
        // Wired by hand, as no prefab does it here; SpriteOffset below reads the sprite's
        // placement through this field.
        part->SpriteTransform = spriteObject->transform();
        // The component takes its base material from its first part at the start message, so a
        // part without one would leave tinting nothing to work from.
        part->m_SpriteRenderer.SetMaterial(s_PartMaterial);
        return part;
    }

    // Without an initialiser, it counts from the zeroed memory of a new object and is not reset by
    // a rebuild.
    int32_t m_Created;
    // The material the part prefab's renderer carries.
    static inline ScriptRuntime::Ref<NuvroEngine::Material> s_PartMaterial;
};

// Describes one layer for MakeAsset. The image is given without its extension: {1, "body"} becomes
// an image layer with index 1, parent 0 and the image name body.png.
struct TestLayer
{
    int32_t index;
    const char* image;
    int32_t parent = 0;
    SpriteLayerKind kind = SpriteLayerKind::Image;
};

class SpriteAnimationLoopTest : public ScriptLoopTest
{
protected:
    // Makes the component behave as in a running game, where a rebuild asked for before the start
    // message is only noted.
    static bool TestIsPlaying() { return true; }

    void SetUp() override
    {
        // The base fixture comes first, since the calls registered after it and the material made
        // below need its runtime.
        ScriptLoopTest::SetUp();
        ScriptRuntime::AddInternalCall("NuvroEngine.Application::get_isPlaying()", &TestIsPlaying);
        RegisterQuaternionInternalCalls();
        RegisterMathBindingsInternalCalls();
        RegisterScriptableObjectInternalCalls();
        m_Materials.emplace();
        m_BaseMaterial = m_Materials->Add(NuvroEngine::Color{1, 1, 1, 1});
        // Must be set before the first part is made, because CreatePart reads it.
        TestPartsAnimationState::s_PartMaterial = m_BaseMaterial;
        // A layer that names an image outside the list below has no sprite in this collection.
        m_Collection = std::make_unique<Sprite2D::SpriteCollection>("characters", std::vector<std::string>{"atlas0"});
        for (const char* name : {"head", "body", "arm", "leg", "tail", "hat"})
            m_Collection->Add(Sprite2D::SpriteDefinition{name, 0, {}, {100, 100}});
    }
    void TearDown() override
    {
        // Destroyed explicitly, and the true permits this for assets, which DestroyImmediate
        // otherwise refuses.
        for (ScriptRuntime::Ref<NuvroEngine::Object>& asset : m_Assets)
            NuvroEngine::Object::DestroyImmediate(asset.Get(), true);
        m_Assets.clear();
        m_State = nullptr;
        m_Objects.clear();
        m_BaseMaterial = nullptr;
        // The static would outlive the fixture and carry a reference past the end of the runtime,
        // so it is emptied before the base TearDown.
        TestPartsAnimationState::s_PartMaterial = nullptr;
        m_Materials->Clear();
        m_Materials.reset();
        ScriptLoopTest::TearDown();
    }

    // An asset of image layers (or others), one key per frame: unit scale, full opacity,
    // everything else zero.
    ScriptRuntime::Ref<SpriteAnimationAsset> MakeAsset(const char* name, const std::vector<TestLayer>& layers, int32_t frames = 3, float width = 200,
                                                      float height = 100)
    {
        // The clip holds the data and the asset repeats its frame count and length. With the
        // default 3 frames, the length is 0.3 s.
        auto clip = std::make_shared<SpriteAnimationClip>();
        clip->Width = width;
        clip->Height = height;
        clip->FrameCount = frames;
        clip->FrameDuration = 0.1f;
        clip->Length = 0.1f * static_cast<float>(frames);
        for (const TestLayer& spec : layers)
        {
            auto layer = std::make_unique<SpriteLayerData>();
            layer->Index = spec.index;
            layer->ParentIndex = spec.parent;
            layer->Kind = spec.kind;
            layer->ImageName = std::string(spec.image) + ".png";
            layer->FirstFrame = 0;
            // One past the last key: 3 frames have the keys 0, 1 and 2.
            layer->EndFrame = frames;
            for (int32_t frame = 0; frame < frames; ++frame)
            {
                SpriteKeyFrame key;
                key.Frame = frame;
                // Set by hand because a scale or opacity of zero would leave the layer unseen.
                key.Scale = NuvroEngine::Vector3{1, 1, 1};
                key.Opacity = 1;
                key.Visible = true;
                layer->AddKey(key);
            }
            // The layer now belongs to the clip, and the local pointer is empty afterwards.
            clip->AddLayer(std::move(layer));
        }
        ScriptRuntime::Ref<SpriteAnimationAsset> asset = NuvroEngine::ScriptableObject::CreateInstance<SpriteAnimationAsset>();
        asset->set_name(System::String::New(name));
        asset->FrameCount = frames;
        asset->Length = clip->Length;
        asset->SetClip(clip);
        // Kept for TearDown, which destroys what this list holds.
        m_Assets.push_back(ScriptRuntime::Ref<NuvroEngine::Object>(asset.Get()));
        return asset;
    }
    // A component on a new game object, started (its start message has run).
    ScriptRuntime::Ref<TestPartsAnimationState> MakeState()
    {
        // The component is returned but not stored in m_State, so several can be made in one test.
        ScriptRuntime::Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("character"));
        m_Objects.push_back(host);
        ScriptRuntime::Ref<TestPartsAnimationState> state = host->AddComponent<TestPartsAnimationState>();
        state->set_SpriteCollection(m_Collection.get());
        // A frame of zero length delivers the start message without moving any animation. The
        // collection is set before it, so it is there when the component starts.
        m_Loop.Frame(0.0);
        return state;
    }
    // By default an entry plays once at normal speed.
    struct EntrySpec
    {
        const char* name;
        int32_t frames;
        bool loop = false;
        float speed = 1.0f;
    };
    // A player with its component on one game object, the entries authored (one body
    // layer each) and the first named the default, then woken; beforeWake sees the
    // player on its still inactive object.
    ScriptRuntime::Ref<SpriteAnimationPlayer> MakePlayer(const std::vector<EntrySpec>& specs,
                                                         const std::function<void(ScriptRuntime::Ref<SpriteAnimationPlayer>)>& beforeWake = {})
    {
        ScriptRuntime::Ref<NuvroEngine::GameObject> host = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("figure"));
        m_Objects.push_back(host);
        // The object is inactive before its components are added, so the player does not wake
        // until its entries and default name are in place.
        host->SetActive(false);
        // Stored in the fixture so that a test can reach the component behind the player it gets
        // back.
        m_State = host->AddComponent<TestPartsAnimationState>();
        m_State->set_SpriteCollection(m_Collection.get());
        ScriptRuntime::Ref<SpriteAnimationPlayer> player = host->AddComponent<SpriteAnimationPlayer>();
        player->m_State = m_State;
        for (const EntrySpec& spec : specs)
        {
            ScriptRuntime::Ref<SpriteAnimationEntry> entry = ScriptRuntime::New<SpriteAnimationEntry>();
            entry->Name = spec.name;
            // Each entry gets its own asset, at 0.1 s per frame: 5 frames last 0.5 s.
            entry->Asset = MakeAsset(spec.name, {{1, "body"}}, spec.frames);
            entry->Loop = spec.loop;
            entry->Speed = spec.speed;
            player->m_Entries.push_back(entry);
        }
        // Without entries the default name is left untouched.
        if (!specs.empty())
            player->m_DefaultName = specs.front().name;
        if (beforeWake)
            beforeWake(player);
        // Wakes the components. Unlike MakeState, no loop frame is run here, so a test that needs
        // one runs it itself.
        host->SetActive(true);
        return player;
    }
    static std::string Current(const ScriptRuntime::Ref<SpriteAnimationPlayer>& player)
    {
        // The word stands in for a null entry, so tests can compare plain strings.
        return player->CurrentEntry().Get() != nullptr ? player->CurrentEntry()->Name : "none";
    }

    static NuvroEngine::Vector3 SpriteOffset(Game::Core::SpritePart& part) { return part.SpriteTransform->localPosition(); }
    static std::string NameOf(NuvroEngine::Object& object) { return object.name()->ToUtf8(); }

    // Optional so that it can be created after the base SetUp and destroyed before the base
    // TearDown.
    std::optional<Game::Toolkits::TestMaterialColors> m_Materials;
    ScriptRuntime::Ref<NuvroEngine::Material> m_BaseMaterial;
    std::unique_ptr<Sprite2D::SpriteCollection> m_Collection;
    std::vector<ScriptRuntime::Ref<NuvroEngine::GameObject>> m_Objects;
    std::vector<ScriptRuntime::Ref<NuvroEngine::Object>> m_Assets;
    // Filled by MakePlayer only and null until then; a second call replaces it.
    ScriptRuntime::Ref<TestPartsAnimationState> m_State;
};
} // namespace Game::Core
