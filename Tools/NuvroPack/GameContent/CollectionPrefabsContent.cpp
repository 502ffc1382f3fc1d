// The collection screens' prefabs. The figure card: the card behaviour on the root; its
// parts as children in the card's order: "Picture", "TeamMark", "XpBarBackground",
// "XpBar" (the bar the experience fills), "LevelText", "Overlay" (the unavailable text),
// "FavouriteStar", "EquippedIcon" with "EquippedIconFrame" behind it, "NewBadge", and
// "CountBadge" holding "CountText". The toolkit parts are components the card takes
// when it wakes.
//
// Manifest lines: collection.card-prefab (path), collection.card-bar-length (the bar's
// length when full, in pixels).

#include <cmath>
#include <cstdlib>
#include <string>

#include "Game/Collection/FigureCard.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using NuvroEngine::GameObject;
using ScriptRuntime::Ref;
using Sprite2DToolkit::BarComponent;
using Sprite2DToolkit::SpriteComponent;
using Sprite2DToolkit::TextMeshComponent;

// A child carrying a component of the kind; the component is null when it could not be
// added.
template<typename T>
Ref<T> NewPart(const Ref<GameObject>& parent, const std::string& name, Ref<GameObject>& child)
{
    child = GameContentWriter::NewChild(parent, name);
    return child->AddComponent<T>();
}

void WriteFigureCardPrefab(GameContentWriter& writer)
{
    using Game::Collection::FigureCard;
    ContentManifest& manifest = writer.Manifest();
    const std::string path = manifest.Text("collection.card-prefab");
    const std::string barLength = manifest.Text("collection.card-bar-length");
    Ref<GameObject> root = writer.NewPrefab(path);
    if (root == nullptr)
        return;
    Ref<FigureCard> card = root->AddComponent<FigureCard>();
    if (card == nullptr)
    {
        writer.Fail("the prefab " + path + " lacks its card behaviour");
        return;
    }
    Ref<GameObject> picture;
    card->m_PictureComponent = NewPart<SpriteComponent>(root, "Picture", picture);
    bool complete = card->m_PictureComponent != nullptr;
    complete = NewPart<SpriteComponent>(root, "TeamMark", card->m_TeamMark) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "XpBarBackground", card->m_XpBarBackground) != nullptr && complete;
    card->m_XpBarComponent = NewPart<BarComponent>(root, "XpBar", card->m_XpBarObject);
    card->m_LevelTextComponent = NewPart<TextMeshComponent>(root, "LevelText", card->m_LevelTextObject);
    complete = NewPart<TextMeshComponent>(root, "Overlay", card->m_Overlay) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "FavouriteStar", card->m_FavouriteStar) != nullptr && complete;
    card->m_EquippedIconComponent = NewPart<SpriteComponent>(root, "EquippedIcon", card->m_EquippedIconObject);
    complete = NewPart<SpriteComponent>(root, "EquippedIconFrame", card->m_EquippedIconFrame) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "NewBadge", card->m_NewBadge) != nullptr && complete;
    complete = NewPart<SpriteComponent>(root, "CountBadge", card->m_CountBadge) != nullptr && complete;
    Ref<GameObject> countText;
    card->m_CountTextComponent = NewPart<TextMeshComponent>(card->m_CountBadge, "CountText", countText);
    complete = complete && card->m_XpBarComponent != nullptr && card->m_LevelTextComponent != nullptr && card->m_EquippedIconComponent != nullptr &&
               card->m_CountTextComponent != nullptr;
    if (!complete)
        writer.Fail("the prefab " + path + " lacks a component");
    char* end = nullptr;
    const float length = std::strtof(barLength.c_str(), &end);
    if (barLength.empty() || end != barLength.c_str() + barLength.size() || !std::isfinite(length) || !(length > 0.0f))
        writer.Fail("the manifest's collection.card-bar-length \"" + barLength + "\" is no positive length");
    card->m_BarLength = length;
}
} // namespace

void WriteCollectionPrefabsContent(GameContentWriter& writer)
{
    WriteFigureCardPrefab(writer);
}
