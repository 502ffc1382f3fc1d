// The bubble over world objects: its sprite collection (the body, its "_tail" sprite, the
// blank body with its tail, the icon; the body first, the sprite a new bubble shows) and
// the pooled prefab its anchors spawn. The prefab's root is the object the bubble moves;
// its child "Bubble" holds the bubble, its animator (whose controller has the bubble's
// four states, the expand state going on to the expanded one and the tap-collapse state
// to the collapsed one, and the anchor's appear and normal-view expanded states), its
// collider (sized by the bubble as it expands and collapses) and its touch item; the body, tail and icon sprites are
// its children, each naming the collection by path.
//
// Manifest line: bubbles.collection "<path> <texture name> <size in pixels>".

#include <sstream>
#include <string>
#include <vector>

#include "Game/FrontEnd/Bubbles/BubbleAnchor.h"
#include "Game/FrontEnd/Bubbles/OffscreenBubble.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/AnimationModule/Animator.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using Game::FrontEnd::BubbleAnchor;
using Game::FrontEnd::OffscreenBubble;
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;

constexpr const char* kBubbleControllerPath = "UI/Bubbles/BubbleStates";
constexpr float kStateSeconds = 0.25f;

std::vector<std::string> BubbleSpriteNames()
{
    const std::string body = "bubble_body";
    const std::string blank = BubbleAnchor::kBlankSpriteName;
    return {body, body + BubbleAnchor::kTailSuffix, blank, blank + BubbleAnchor::kTailSuffix, "bubble_icon"};
}

std::string WriteBubbleSprites(GameContentWriter& writer)
{
    std::istringstream fields(writer.Manifest().Text("bubbles.collection"));
    std::string path, texture, extra;
    float side = 0.0f;
    if (!(fields >> path >> texture >> side) || !(side > 0.0f) || fields >> extra)
    {
        writer.Fail("the manifest's bubbles.collection is not \"<path> <texture name> <size in pixels>\"");
        return {};
    }
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = writer.NewAsset<Sprite2DToolkit::SpriteCollectionAsset>(path);
    if (collection == nullptr)
        return {};
    collection->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*collection->TextureNames)[0] = System::String::New(texture);
    const std::vector<std::string> names = BubbleSpriteNames();
    collection->Sprites = ScriptRuntime::NewArray<Ref<Sprite2DToolkit::SpriteCollectionAssetSprite>>(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        Ref<Sprite2DToolkit::SpriteCollectionAssetSprite> sprite = ScriptRuntime::New<Sprite2DToolkit::SpriteCollectionAssetSprite>();
        sprite->Name = System::String::New(names[i]);
        sprite->Texture = 0;
        sprite->U = 0.0f;
        sprite->V = 0.0f;
        sprite->Width = 1.0f;
        sprite->Height = 1.0f;
        sprite->PixelWidth = side;
        sprite->PixelHeight = side;
        (*collection->Sprites)[static_cast<int32_t>(i)] = sprite;
    }
    return path;
}

Ref<Sprite2DToolkit::SpriteComponent> AddSprite(const Ref<GameObject>& parent, const char* name, const std::string& collectionPath)
{
    Ref<GameObject> holder = GameContentWriter::NewChild(parent, name);
    Ref<Sprite2DToolkit::SpriteComponent> sprite = holder->AddComponent<Sprite2DToolkit::SpriteComponent>();
    sprite->m_CollectionPath = System::String::New(collectionPath);
    return sprite;
}
} // namespace

void WriteBubbleContent(GameContentWriter& writer)
{
    const std::string collectionPath = WriteBubbleSprites(writer);
    if (collectionPath.empty())
        return;
    Ref<GameObject> root = writer.NewPrefab(BubbleAnchor::kBubblePrefabPath);
    if (root == nullptr)
        return;
    Ref<GameObject> holder = GameContentWriter::NewChild(root, "Bubble");
    Ref<OffscreenBubble> bubble = holder->AddComponent<OffscreenBubble>();
    const std::vector<GameContentWriter::AnimatorState> states = {
        {OffscreenBubble::kCollapsedState, kStateSeconds, ""},
        {OffscreenBubble::kExpandState, kStateSeconds, OffscreenBubble::kExpandedState},
        {OffscreenBubble::kExpandedState, kStateSeconds, ""},
        {OffscreenBubble::kTapCollapseState, kStateSeconds, OffscreenBubble::kCollapsedState},
        {BubbleAnchor::kAppearState, kStateSeconds, OffscreenBubble::kCollapsedState},
        {BubbleAnchor::kNormalExpandedState, kStateSeconds, ""},
    };
    Ref<NuvroEngine::RuntimeAnimatorController> controller = writer.NewAnimatorController(kBubbleControllerPath, states, {});
    if (controller == nullptr)
        return;
    Ref<NuvroEngine::Animator> animator = holder->AddComponent<NuvroEngine::Animator>();
    animator->set_runtimeAnimatorController(controller);
    if (!writer.LoadFirst(root.Get(), controller.Get()))
        return;
    bubble->tapCollider = holder->AddComponent<NuvroEngine::BoxCollider2D>();
    bubble->uiItem = holder->AddComponent<Sprite2DToolkit::UIItemComponent>();
    bubble->sprite = AddSprite(holder, "Body", collectionPath);
    bubble->tailSprite = AddSprite(holder, "Tail", collectionPath);
    bubble->iconSprite = AddSprite(holder, "Icon", collectionPath);
}
