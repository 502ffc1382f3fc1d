#pragma once
// The box the shop presents a figure or an item in: what the box holds (a figure of a
// definition and level, a figure item, or an accessory), its copy of the stock record, the
// prices it reads from the figure's price tables, the price it asks in the shop's currency
// after a timed event's discount, and whether its contents are new to the player. Its look
// (box parts tinted in the figure's colours, shaped box meshes, the figure's model behind
// the window, names and level on front and back, the ability icons of the back) and the
// swap between standard and blind-box art.

#include <cstdint>

#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Game/Items/ItemDefinition.h"
#include "Game/Items/TraitItem.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace NuvroEngine
{
class Collider;
class HingeJoint;
class Renderer;
class Rigidbody;
} // namespace NuvroEngine

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Sprite2DToolkit
{
class SpriteComponent;
} // namespace Sprite2DToolkit

namespace Game::Abilities
{
class AbilityDefinition;
} // namespace Game::Abilities

namespace Game::Figures
{
class FigureInstance;
} // namespace Game::Figures

namespace Game::Figures::Shop
{
enum class FigureBoxKind : int32_t
{
    Figure = 0,
    Item = 1,
    Accessory = 2,
};

// Marks the optional part of a figure model (a stand, a prop) that a box may hide.
class FigureModelExtra : public NuvroEngine::NovaBehaviour
{
};

class FigureBox : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kPastPriceTableError = "FigureBox: the level is past the end of the price table of figure ";
    static constexpr const char* kNoDefinitionError = "FigureBox: no figure definition for ";
    static constexpr const char* kNoModelError = "FigureBox: the model resource is not a game object: ";
    static constexpr const char* kNoItemModelError = "FigureBox: no accessory model for ";
    // Box meshes by shape number: inner prefix + number + inner suffix, and the outer
    // shape's side and shell from one prefix.
    static constexpr const char* kInnerMeshPrefix = "Boxes/Inner";
    static constexpr const char* kInnerMeshSuffix = "/Inner";
    static constexpr const char* kOuterMeshPrefix = "Boxes/Outer";
    static constexpr const char* kSideMeshSuffix = "/Side";
    static constexpr const char* kShellMeshSuffix = "/Shell";
    static constexpr const char* kFigureNameTable = "Figures";
    static constexpr const char* kLevelCaptionKey = "BoxLevel";
    static constexpr const char* kLevelSeparator = " ";
    static constexpr const char* kLevelEnding = "";
    // The box object's name carries the figure's label between these.
    static constexpr const char* kNameOpening = " [";
    static constexpr const char* kNameClosing = "]";
    // Art variants: textures whose names hold the marker are the standard art's.
    static constexpr const char* kArtMarker = "Standard";
    static constexpr const char* kBlindBoxArtPrefix = "Boxes/Art/BlindBox";
    static constexpr const char* kStandardArtPrefix = "Boxes/Art/Standard";
    static constexpr const char* kDamageCategorySprite = "AbilityDamage";
    static constexpr const char* kSecondCategorySprite = "AbilityMulti";
    static constexpr const char* kEffectCategorySprite = "AbilityEffect";
    static constexpr const char* kLockedCategorySprite = "AbilityNone";
    static constexpr const char* kLockSprite = "AbilityLock";
    static constexpr int32_t kAbilityRows = 3;

    // Fixed price 100, hanging on its hook.
    void ctor();

    // The entry's coin and run-tally prices from the definition's tables at the level's
    // place (level 0 or below reads the first; past the end reads the last, with an error).
    static void FillPrices(BoxEntry& entry, const FigureDefinition& definition);
    // The price in the shop's current currency, after a discount of 1 to 99 percent.
    int32_t GetPrice() const;
    // True when the player does not own the contents yet.
    bool IsNew() const;
    bool IsItem() const { return kind == FigureBoxKind::Item; }
    // A blind box, or one whose info tag is shown.
    bool CanBePicked() const;

    // Builds the look once the owner filled the box: accessories show their model;
    // figures take their definition and, unless only displayed, their look and art.
    void Start();
    // The look of a figure box for the definition; without one the box parts turn red.
    void ShowFigure(ScriptRuntime::Ref<FigureDefinition> shown, bool keepExtra);
    // The model of an accessory box, frozen in the accessory's pose.
    void ShowItemModel(ScriptRuntime::Ref<Game::Items::ItemDefinition> item);
    // Row 1 to 3 of the back: the ability's category and icon, or the locked look.
    void SetAbilityIcon(ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, int32_t slot);
    void ApplyArtVariant();
    void ApplyStandardArt();
    ScriptRuntime::Ref<Game::Figures::FigureInstance> DisplayFigure() const { return displayFigure; }
    // At the end of the frame, the front texts coloured again (the name in the figure's
    // colours, the level white on black), after the label's own start has set its look.
    ScriptRuntime::IEnumerator ReapplyTextColours(ScriptRuntime::Ref<FigureDefinition> shown);

    // The shared art swap of box, reveal and panel art: with the flag, unmarked textures
    // take the blind-box art, else marked ones take the standard art; a texture that does
    // not load leaves its renderer as it was.
    static void SwapArtTextures(const ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Renderer>>>& renderers, bool blindBoxArt);
    static void ShowObjects(const ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>>& objects, bool shown);

    // Handling: the hook hinge the box hangs from, the drag hinge that follows a finger,
    // taking the box off its hook, and the fall out of the shop.
    static constexpr float kHookLimitMax = 180.0f;
    static constexpr float kHookBounceMinVelocity = 10000.0f;
    static constexpr float kHookContactDistance = 0.0001f;
    static constexpr float kDragString = 1.4f;
    static constexpr float kFreeBreakForce = 6000.0f;
    static constexpr float kFallHeight = -20.0f;
    static constexpr float kBackTolerance = 5.0f;
    // The shop whose boxes stay where they hang.
    static constexpr int32_t kFixedBoxShopCode = 12;
    void Awake();
    void Update();
    void SetUpHook();
    // A finger takes the box at its point on the screen.
    void BeginDrag();
    void FixedUpdate();
    void AttachDragJoint(float x, float y);
    void EndDrag();
    void Detach(bool kinematic, bool removeHook);
    // The drag hinge's anchor for a finger at the world point (at the box's depth): on a
    // string from the hook towards the finger for a hanging box, under the finger for a free
    // one.
    void FollowFinger(NuvroEngine::Vector3 finger);
    // Whether the box follows a finger now: dragged, not in a unit slot, not in the shop
    // whose boxes stay put.
    bool FollowsFinger() const;
    // Taps on the back count while the box shows it, turned 180 degrees give or take five.
    bool ShowsBack();
    void HideModel();
    void ShowModel();

    using ObjectList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>;
    using RendererList = System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Renderer>>;
    using RendererArray = ScriptRuntime::Array<ScriptRuntime::Ref<NuvroEngine::Renderer>>;
    using SpriteArray = ScriptRuntime::Array<ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent>>;

    FigureBoxKind kind;
    NuvroEngine::Vector3 hookPosition;
    ScriptRuntime::Ref<BoxEntry> entry;
    bool inBasket;
    bool inTransit;
    bool turnable;
    bool displayOnly;
    int32_t columnId;
    int32_t slotIndex;
    int32_t stackPosition;
    bool inUnitSlot;
    bool hangsOnHook;
    ScriptRuntime::Ref<NuvroEngine::GameObject> animatedPart;
    ScriptRuntime::Ref<NuvroEngine::GameObject> lid;
    ScriptRuntime::Ref<RendererList> modelRenderers;
    int32_t basketSlot;
    ScriptRuntime::Ref<NuvroEngine::Transform> modelMount;
    ScriptRuntime::Ref<NuvroEngine::Rigidbody> body;
    ScriptRuntime::Ref<NuvroEngine::HingeJoint> hookJoint;
    ScriptRuntime::Ref<NuvroEngine::HingeJoint> dragJoint;
    ScriptRuntime::Ref<NuvroEngine::Collider> boxCollider;
    ScriptRuntime::Ref<NuvroEngine::GameObject> model;
    bool dragged;
    bool restingOnSurface;
    ScriptRuntime::Ref<FigureDefinition> definition;
    bool alternativeApplied;
    ScriptRuntime::Ref<NuvroEngine::GameObject> priceTag;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> figureSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> backNameText;
    ScriptRuntime::Ref<RichText::RichTextBase> backLevelText;
    ScriptRuntime::Ref<SpriteArray> abilityCategorySprites;
    ScriptRuntime::Ref<SpriteArray> abilitySprites;
    ScriptRuntime::Ref<NuvroEngine::GameObject> infoTag;
    ScriptRuntime::Ref<RichText::RichTextBase> frontNameText;
    ScriptRuntime::Ref<RichText::RichTextBase> frontLevelText;
    ScriptRuntime::Ref<RichText::RichTextBase> backCaptionText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> shellPart;
    ScriptRuntime::Ref<NuvroEngine::GameObject> sidePart;
    ScriptRuntime::Ref<NuvroEngine::GameObject> innerPart;
    ScriptRuntime::Ref<NuvroEngine::GameObject> colourPartA;
    ScriptRuntime::Ref<NuvroEngine::GameObject> colourPartB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> modelExtra;
    ScriptRuntime::Ref<NuvroEngine::GameObject> itemDisplay;
    // The figure item an item box shows.
    ScriptRuntime::Ref<Game::Items::TraitItem> displayedItem;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> accessoryItem;
    ScriptRuntime::Ref<ObjectList> standardObjects;
    ScriptRuntime::Ref<ObjectList> blindBoxObjects;
    bool isBlindBox;
    bool fixedPrice;
    bool judgeItemsAsFigures;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> displayFigure;
    ScriptRuntime::Ref<RendererArray> artRenderers;
    bool artFlag;
    int32_t specialPrice;
    bool forceNew;

private:
    NuvroEngine::Vector3 FingerPoint();
};
} // namespace Game::Figures::Shop
