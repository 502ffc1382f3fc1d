#pragma once
// A figure definition shown as a card: its model placed on the card, name and level, three
// card pieces whose meshes follow the figure's element and series, four stat bars of a
// fresh figure of the shown level, and its first three abilities, locked where that figure
// does not have them yet. The hidden mode shows a figure not yet identified: the pieces
// give way to the hidden parts, while the model and the texts are still placed. Without a
// figure the card is tinted red.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Collection/StatBar.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureModel.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Renderer.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Collection
{
class FigureCardDisplay : public NuvroEngine::NovaBehaviour
{
public:
    template<typename T>
    using Ref = ScriptRuntime::Ref<T>;
    using StatBarArray = ScriptRuntime::Array<Ref<StatBar>>;
    using SpriteArray = ScriptRuntime::Array<Ref<Sprite2DToolkit::SpriteComponent>>;
    using ObjectArray = ScriptRuntime::Array<Ref<NuvroEngine::GameObject>>;
    using RendererArray = ScriptRuntime::Array<Ref<NuvroEngine::Renderer>>;

    // The pieces' prefabs: prefix, the lower-case name of the element or series, suffix.
    static constexpr const char* kElementPrefix = "CardPieces/Element_";
    static constexpr const char* kElementSuffix = "_Gem";
    static constexpr const char* kSeriesPrefix = "CardPieces/Series_";
    static constexpr const char* kSeriesSuffixB = "_Border";
    static constexpr const char* kSeriesSuffixC = "_Base";
    // The names of the elements and series, by value.
    static constexpr const char* kElementNames[] = {"Fire", "Water", "Earth", "Air", "Light", "Dark", "Neutral"};
    static constexpr const char* kSeriesNames[] = {"Classic", "Legend", "Mystic", "Cosmic"};
    // Hidden mode's textures: the alternative rule takes path A for a texture whose name
    // lacks the marker, the plain rule path B for one that has it.
    static constexpr const char* kHiddenMarker = "_alt";
    static constexpr const char* kHiddenTextureA = "CardTextures/HiddenAlt";
    static constexpr const char* kHiddenTextureB = "CardTextures/Hidden";
    static constexpr const char* kTintProperty = "_Color";
    static constexpr const char* kLevelWordKey = "Card_LevelWord";
    static constexpr const char* kLevelSeparator = " ";
    static constexpr const char* kLevelClosing = "";
    static constexpr const char* kLockedFrame = "card_ability_locked";
    static constexpr const char* kFrames[] = {"card_ability_timed", "card_ability_charged", "card_ability_staged"};
    static constexpr const char* kLockIcon = "card_ability_lock";
    static constexpr float kLockedIconScale = 0.8f;

    void ctor() { m_Level = 1; }
    void Setup(Ref<Game::Figures::FigureDefinition> figure, int32_t level, bool hidden, bool altTextures);
    const Ref<Game::Figures::FigureDefinition>& Figure() const { return m_Figure; }
    void SetFigure(Ref<Game::Figures::FigureDefinition> value);
    int32_t Level() const { return m_Level; }
    void SetLevel(int32_t value);
    void Clear();
    const Ref<Game::Figures::FigureModel>& ModelView() const { return m_ModelView; }
    void SetModelView(Ref<Game::Figures::FigureModel> value) { m_ModelView = std::move(value); }
    // Slot 1, 2, or any other value for slot 3; no ability shows the locked look.
    void SetAbilitySlot(Ref<Game::Abilities::AbilityDefinition> ability, int32_t slot);
    void Refresh();

    Ref<NuvroEngine::Transform> m_ModelAnchor;
    Ref<NuvroEngine::GameObject> m_InfoPart;
    Ref<Sprite2DToolkit::SpriteComponent> m_CardSprite;
    Ref<RichText::RichTextBase> m_NameLabel;
    Ref<RichText::RichTextBase> m_LevelNumberLabel;
    Ref<NuvroEngine::MeshRenderer> m_PieceC;
    Ref<NuvroEngine::MeshRenderer> m_ElementPiece;
    Ref<NuvroEngine::MeshRenderer> m_PieceB;
    Ref<NuvroEngine::Renderer> m_TintPartA;
    Ref<NuvroEngine::Renderer> m_TintPartB;
    Ref<NuvroEngine::Component> m_ExtraPart;
    Ref<NuvroEngine::GameObject> m_DetailsRoot;
    Ref<RichText::RichTextBase> m_TitleLabel;
    Ref<RichText::RichTextBase> m_LevelLineLabel;
    Ref<StatBarArray> m_StatBars;
    Ref<SpriteArray> m_AbilityFrames;
    Ref<SpriteArray> m_AbilityIcons;
    Ref<ObjectArray> m_HiddenObjects;
    Ref<RendererArray> m_HiddenRenderers;
    Ref<Game::Figures::FigureModel> m_ModelView;
    bool m_Hidden;
    bool m_AltTextures;
    Ref<Game::Figures::FigureDefinition> m_Figure;
    int32_t m_Level;

private:
    void ShowPieces(bool shown);
    void SwitchHiddenTextures();
    void ReplaceMesh(const Ref<NuvroEngine::MeshRenderer>& piece, const std::string& path);
    void PlaceModel();
};

// The lower-case name of the value in the table, empty outside it.
std::string LowerCaseName(const char* const* names, int32_t count, int32_t value);
} // namespace Game::Collection
