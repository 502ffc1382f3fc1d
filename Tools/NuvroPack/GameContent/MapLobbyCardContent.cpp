// The local lobby's player card: one prefab at map.lobby-card-prefab whose content holds
// the badge, status icon, frame, texts and buttons, all sprites cut from the atlas of
// map.lobby-card-atlas ("<path> <texture name> <size in pixels>"): the score tiers' badges
// (core.score-tier), their frames (core.title-tag and core.fallback-title-tag), the status
// icons (map.lobby-card-icon) and the two buttons. The action button's label has a white
// material for its enabled looks and a grey one for the unavailable look, both of the
// shader map.lobby-card-label-shader. The content rests at x 0 and opens at -1.5.

#include <sstream>
#include <string>
#include <vector>

#include "Game/Map/Lobby/LobbyPlayerCard.h"
#include "Game/Toolkits/Sprite2D/SpriteCollectionAsset.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace LobbyCardContent
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using Sprite2DToolkit::SpriteComponent;

constexpr const char* kButtonSprite = "CardButton";
constexpr const char* kRemoveSprite = "CardRemove";
constexpr float kOpenX = -1.5f;
constexpr float kMinimumX = -2.0f;
constexpr float kMaximumX = 0.5f;

template<typename T>
Ref<T> NewCardPart(const Ref<GameObject>& parent, const std::string& name)
{
    return GameContentWriter::NewChild(parent, name)->AddComponent<T>();
}

// The atlas's path, with a sprite of each name; "" when the manifest's line does not fit.
std::string WriteAtlas(GameContentWriter& writer, const std::vector<std::string>& names)
{
    const std::string key = "map.lobby-card-atlas";
    std::istringstream fields(writer.Manifest().Text(key));
    std::string path, texture, extra;
    float side = 0.0f;
    if (!(fields >> path >> texture >> side) || !(side > 0.0f) || fields >> extra)
    {
        writer.Fail("the manifest's " + key + " is not \"<path> <texture name> <size in pixels>\"");
        return std::string();
    }
    Ref<Sprite2DToolkit::SpriteCollectionAsset> collection = writer.NewAsset<Sprite2DToolkit::SpriteCollectionAsset>(path);
    if (collection == nullptr)
        return std::string();
    collection->TextureNames = ScriptRuntime::NewArray<Ref<System::String>>(1);
    (*collection->TextureNames)[0] = System::String::New(texture);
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

// The names of the atlas's sprites: tiers, frames, icons and the buttons.
std::vector<std::string> AtlasNames(GameContentWriter& writer)
{
    ContentManifest& manifest = writer.Manifest();
    std::vector<std::string> names;
    for (const std::string& line : manifest.List("core.score-tier"))
    {
        std::istringstream fields(line);
        int32_t from = 0;
        std::string name;
        if (fields >> from >> name)
            names.push_back(name);
    }
    for (const std::string& tag : manifest.List("core.title-tag"))
        names.push_back(tag);
    names.push_back(manifest.Text("core.fallback-title-tag"));
    for (const std::string& icon : manifest.List("map.lobby-card-icon"))
        names.push_back(icon);
    names.push_back(kButtonSprite);
    names.push_back(kRemoveSprite);
    return names;
}
} // namespace LobbyCardContent

void WriteMapLobbyCardContent(GameContentWriter& writer)
{
    using namespace LobbyCardContent;
    using Game::Map::LobbyPlayerCard;
    ContentManifest& manifest = writer.Manifest();
    const std::string atlas = WriteAtlas(writer, AtlasNames(writer));
    const std::string shader = manifest.Text("map.lobby-card-label-shader");
    const std::string prefabPath = manifest.Text("map.lobby-card-prefab");
    if (atlas.empty() || shader.empty() || prefabPath.empty())
    {
        writer.Fail("the lobby card needs map.lobby-card-atlas, map.lobby-card-label-shader and map.lobby-card-prefab");
        return;
    }
    Ref<NuvroEngine::Material> normal = writer.NewMaterial(prefabPath + "LabelNormal", shader,
                                                           {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, {1, 1, 1, 1})});
    Ref<NuvroEngine::Material> disabled = writer.NewMaterial(prefabPath + "LabelDisabled", shader,
                                                             {GameContentWriter::MaterialProperty::Colour(NuvroEngine::Material::kMainColorProperty, {0.5f, 0.5f, 0.5f, 1})});
    Ref<GameObject> root = writer.NewPrefab(prefabPath);
    if (root == nullptr || normal == nullptr || disabled == nullptr)
        return;
    Ref<LobbyPlayerCard> card = root->AddComponent<LobbyPlayerCard>();
    Ref<GameObject> content = GameContentWriter::NewChild(root, "Content");
    card->content = content->transform();
    card->badgeSprite = NewCardPart<SpriteComponent>(content, "Badge");
    card->statusIcon = NewCardPart<SpriteComponent>(content, "StatusIcon");
    card->badgeFrame = NewCardPart<SpriteComponent>(content, "BadgeFrame");
    card->scoreText = NewCardPart<RichText::RichTextBase>(content, "Score");
    card->nameText = NewCardPart<RichText::RichTextBase>(content, "Name");
    card->secondNumberText = NewCardPart<RichText::RichTextBase>(content, "SecondNumber");
    card->tagText = NewCardPart<RichText::RichTextBase>(content, "Tag");
    Ref<GameObject> button = GameContentWriter::NewChild(content, "ActionButton");
    card->buttonBackground = button->AddComponent<SpriteComponent>();
    card->actionButton = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    card->buttonCollider = button->AddComponent<NuvroEngine::BoxCollider2D>();
    card->buttonLabel = NewCardPart<RichText::RichTextBase>(button, "Label");
    card->unlistedGroup = GameContentWriter::NewChild(content, "Unlisted");
    card->listedGroup = GameContentWriter::NewChild(content, "Listed");
    card->normalLabelMaterial = normal;
    card->disabledLabelMaterial = disabled;
    card->cardItem = root->AddComponent<Sprite2DToolkit::UIItemComponent>();
    // The list that spawns the cards sizes the swipe area and the item's hit area to its rows.
    card->cardCollider = root->AddComponent<NuvroEngine::BoxCollider2D>();
    Ref<GameObject> remove = GameContentWriter::NewChild(content, "RemoveButton");
    remove->transform()->set_localPosition(NuvroEngine::Vector3{2.5f, 0.0f, 0.0f});
    card->removeButton = remove->AddComponent<Sprite2DToolkit::UIItemComponent>();
    card->removeSprite = remove->AddComponent<SpriteComponent>();
    card->removeLabel = NewCardPart<RichText::RichTextBase>(remove, "Label");
    card->openX = kOpenX;
    card->minimumX = kMinimumX;
    card->maximumX = kMaximumX;
    for (const Ref<SpriteComponent>& sprite : {card->badgeSprite, card->statusIcon, card->badgeFrame, card->buttonBackground, card->removeSprite})
        sprite->m_CollectionPath = System::String::New(atlas);
}
