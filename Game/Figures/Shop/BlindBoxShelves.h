#pragma once
// The blind-box shop's scene component and the shop context that outlives it. The
// district map and the mission screens fill the context before the shop scene loads (the
// stock, the shop, its currency and a pending timed event); the shelves read it. One
// shelves component per shop scene publishes itself in Instance while it lives and keeps
// multi-touch input off meanwhile. Beside the shelves, the discount a timed event grants
// and the state of browsing, holding and the basket of five.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Figures/Shop/BoxTintCache.h"
#include "Game/Figures/Shop/ShelfLayoutHolder.h"
#include "Game/Figures/Shop/ShopStock.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Figures::Shop
{
class BoxRevealPanel;
class FigureBox;

// The shared shop context; one per run of the runtime.
class ShopContext : public ScriptRuntime::Object
{
public:
    static constexpr int32_t kItemTypeCount = 7;

    // No stock or shop, no pending event (-1), shop code 0, paid in coins, and the name
    // keys of the seven item types.
    void ctor();

    ScriptRuntime::Ref<Game::Figures::Shop::ShelfStock> ShelfStock;
    int32_t PendingEventId;
    int32_t ShopCode;
    ScriptRuntime::Ref<ShopEntry> CurrentShop;
    bool UseRunTally;
    bool ReturningFromOpening;
    ScriptRuntime::Ref<System::Collections::Generic::Dictionary<int32_t, ScriptRuntime::Ref<System::String>>> ItemTypeTextKeys;
};

class BlindBoxShelves : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr int32_t kBasketSize = 5;
    static constexpr float kReferenceDpi = 129.0f;
    static constexpr int32_t kHighestShopCode = 25;

    // Resources and the names of the shelf units' children, shared with the prefabs.
    static constexpr const char* kDefaultStockPath = "Shop/DefaultStock";
    static constexpr const char* kEmptySlotMarkerPath = "Shop/EmptySlotMarker";
    static constexpr const char* kUnitStartPiece = "StartPiece";
    static constexpr const char* kUnitMiddlePiece = "MiddlePiece";
    static constexpr const char* kUnitSpecialMiddlePiece = "SpecialMiddlePiece";
    static constexpr const char* kUnitEndPiece = "EndPiece";
    static constexpr const char* kSlotContainerName = "Slots";
    static constexpr const char* kPanelName = "Panel";
    static constexpr const char* kLidName = "Lid";
    static constexpr const char* kBoxFloorName = "Box Floor";
    // Joins the column id, slot index and stack position of a sold box's key.
    static constexpr const char* kSoldKeySeparator = "_";
    static constexpr int32_t kMostContentDraws = 8;

    // Sounds and message keys of the aisle.
    static constexpr const char* kScrollSoundPrefix = "ShopScroll";
    static constexpr const char* kScrollSounds[3] = {"A", "B", "C"};
    static constexpr const char* kRefusalSound = "ShopRefused";
    static constexpr const char* kBasketSound = "ShopBasket";
    static constexpr const char* kPresentSound = "ShopPresent";
    static constexpr const char* kReturnSound = "ShopReturn";
    static constexpr const char* kNotEnoughTicketsKey = "shop_not_enough_tickets";
    static constexpr const char* kNotEnoughCoinsKey = "shop_not_enough_coins";
    static constexpr const char* kBasketFullKey = "shop_basket_full";
    static constexpr NuvroEngine::Color kRefusalColour{1.0f, 0.16f, 0.16f, 1.0f};
    // Boxes presented and returned straight, without the pull towards the view.
    static bool PresentsStraight(int32_t shopCode);
    // Where a presented box is shown and where a standing box's lid opens to.
    static constexpr float kViewSpotDepth = -3.1f;
    static constexpr float kLiftSpotDepth = -3.6f;
    static constexpr float kLiftHeight = 0.26f;
    static constexpr NuvroEngine::Vector3 kItemDropOffset{0.0f, -0.392f, -0.279f};
    static constexpr float kLidOpenHeight = 0.16f;
    // The dimming overlay's in-fade steps while it is below the threshold.
    static constexpr float kDimStep = 0.09f;
    static constexpr float kDimThreshold = 0.4f;
    static constexpr const char* kMissingEntryError = "BlindBoxShelves: a basket box without its record";
    static constexpr const char* kInactiveBoxMessage = "BlindBoxShelves: the basket box is not active: ";

    static constexpr const char* kNoShopError = "BlindBoxShelves: no shop entry to lay the shelves out by";
    static constexpr const char* kShopCodeError = "BlindBoxShelves: shop code out of range: ";
    static constexpr const char* kNoLayoutError = "BlindBoxShelves: no shelf layout for shop code ";
    static constexpr const char* kMissingPrefabError = "BlindBoxShelves: the prefab does not load: ";
    static constexpr const char* kSlotAnchorError = "BlindBoxShelves: no slot anchor for slot ";

    // The live shelves, or none.
    static ScriptRuntime::Ref<BlindBoxShelves> get_Instance();
    // The shop context, made with its first values on first use.
    static ScriptRuntime::Ref<ShopContext> Context();
    // Forgets the instance and the context (the runtime's restart).
    static void ResetStatics();

    void ctor();
    void Awake();
    void OnDestroy();

    // Shelf building: one column per stock row, a stack of boxes in each slot, the boxes
    // sold before left out. Stops with an error on a missing shop, layout or prefab and on
    // a shop code outside 0..25.
    void BuildShelves();
    // The number a box's column goes by in its sold-box key.
    static int32_t ColumnId(int32_t column, int32_t slot);
    // Column id, slot index and 1-based stack position joined with the separator.
    static std::string SoldBoxKey(int32_t columnId, int32_t slot, int32_t stackPosition);
    // A blind box's contents drawn from its candidates, drawn again (8 draws at most) while
    // the draw would advance an open mission objective.
    static void RollContents(BoxEntry& entry);

    // The money side and the basket: the balance in the shop's currency, the basket's
    // total, its five slots, the check that a box may go in, the columns the rig scrolls
    // along, and the hand-in of a box into its slot.
    static int32_t Balance();
    int32_t BasketTotal();
    void SetSlotUsed(int32_t slot, bool used);
    int32_t ClaimBasketSlot();
    bool CanTake(ScriptRuntime::Ref<NuvroEngine::GameObject> box);
    int32_t CurrentColumn();
    float ColumnX(int32_t column);
    void ScrollToColumn(int32_t column);
    void EnableInput() { inputEnabled = true; }
    void EnableRotation() { rotationEnabled = true; }
    void ShakeShelves();
    void MoveToBasket(ScriptRuntime::Ref<NuvroEngine::GameObject> box, bool automatic);
    void AddHeldToBasket();
    // The balance left after the basket, in the shop screen's label.
    void RefreshBalanceLabel();

    // Presenting a box in view and returning it to its shelf spot.
    void PresentHeldBox();
    void PresentBox();
    void LiftBox();
    void MoveHeldToDropPoint();
    void ShowHeldInfo(bool dim, bool locked);
    void ReturnToShelf(ScriptRuntime::Ref<NuvroEngine::GameObject> box);
    void MoveBoxToShelfSpot(ScriptRuntime::Ref<NuvroEngine::GameObject> box, NuvroEngine::Vector3 spot);
    void FinishReturn(ScriptRuntime::Ref<NuvroEngine::GameObject> box);
    static void PauseBoxAnimation(const ScriptRuntime::Ref<FigureBox>& box);
    static void PlayBoxAnimation(const ScriptRuntime::Ref<FigureBox>& box);

    // Arrival: the shelves built, the balance shown, the district's voice lines counted,
    // a pending timed event turned into its reward box or discount, the story's day moved
    // on, run-tally missions reported and the shopkeeper's greeting.
    static constexpr int32_t kDayAdvance = 20;
    static constexpr const char* kNoGreetingStepFragment = "NoGreeting";
    static constexpr const char* kRunTallyRequirementKey = "RunTally";
    static constexpr const char* kDiscountNoticePath = "Shop/DiscountNotice";
    static constexpr const char* kDiscountTextKey = "shop_discount";
    static constexpr NuvroEngine::Vector3 kDiscountNoticePosition{0.0f, -100.0f, 10.0f};
    static constexpr NuvroEngine::Vector3 kDiscountNoticeScale{0.7f, 0.7f, 1.0f};
    static constexpr float kDiscountNoticeDelay = 1.0f;
    ScriptRuntime::IEnumerator Start();
    ScriptRuntime::IEnumerator ShowDiscountNotice();
    ScriptRuntime::IEnumerator AwaitRewardBox();

    // The aisle's gesture rules, in units of dpi / referenceDpi pixels of the pointer's
    // way since the press (y upwards): taps, swipes, the flips of a held box, the drag's
    // bounds, the column a swipe aims at, a toss's velocity and its voice line.
    struct Swipe
    {
        bool right = false;
        bool left = false;
        bool up = false;
        bool down = false;
        bool Sideways() const { return right || left; }
    };
    float GestureUnits(float units) const;
    bool IsBrowseTap(NuvroEngine::Vector2 delta, float seconds) const;
    Swipe BrowseSwipe(NuvroEngine::Vector2 delta, float seconds) const;
    Swipe HoldSwipe(NuvroEngine::Vector2 delta, float seconds) const;
    bool IsHoldTapOnBox(NuvroEngine::Vector2 delta, float seconds) const;
    // Outside the box, above the screen's bottom band.
    bool IsHoldTapOutside(NuvroEngine::Vector2 delta, float pointerY) const;
    // The yaw a flip turns the held box to, and the one a release snaps it back to.
    static float FlipYaw(float fromYaw);
    static float SnapYaw(float currentYaw);
    // The rig's x for a drag from the press to the pointer (points at the shelves' depth).
    float DraggedRigX(float pressPointX, float currentPointX);
    // The column a right (towards the start) or left swipe aims at.
    int32_t SwipedColumn(bool right) const;
    static NuvroEngine::Vector3 TossVelocity(NuvroEngine::Vector2 delta, bool left);
    // The voice line of a toss (empty when none plays): on half the tosses, or on every
    // toss in the tutorial's toss steps, the least played line of the district; every
    // fourth toss of the tutorial's steps the least played tutorial line instead.
    std::string TossVoiceLine(bool tutorialTossStep);

    // A conversation in a pooled dialogue pop-up over the shop, until the pop-up closes.
    static constexpr const char* kDialoguePopupPath = "Shop/DialoguePopup";
    static constexpr const char* kDialogueFolder = "Shop/Dialogues/";
    static constexpr const char* kConversationFolder = "Shop/Conversations/";
    static constexpr const char* kPopupOpenSound = "ShopPopupOpen";
    static constexpr const char* kPopupCloseSound = "ShopPopupClose";
    static constexpr NuvroEngine::Vector3 kDialoguePosition{0.0f, 0.0f, -100.0f};
    ScriptRuntime::IEnumerator PlayDialogueNamed(ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::IEnumerator PlayConversationNamed(ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::IEnumerator PlayDialogue(ScriptRuntime::Ref<NuvroEngine::Object> conversation, bool flag);

    // The rig's black overlay faded in while a box is held and out again.
    ScriptRuntime::IEnumerator DimOverlayIn();
    ScriptRuntime::IEnumerator DimOverlayOut();

    // At the counter: the boxes in the basket, which of them are revealed, the basket
    // emptied after the purchase, and a timed event's reward box put straight in.
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureBox>>> BasketBoxes();
    void ClearBasket();
    bool BasketHasReveal();
    ScriptRuntime::Ref<FigureBox> FirstBoxToReveal();
    ScriptRuntime::Ref<FigureBox> PlaceRewardBox();

    // Box tints shared through the shelves' caches.
    void TintRenderer(const ScriptRuntime::Ref<NuvroEngine::Renderer>& renderer, NuvroEngine::Color colour) { tintCache->TintRenderer(renderer, colour); }
    ScriptRuntime::Ref<NuvroEngine::Material> FindTintedMaterial(NuvroEngine::Color colour) { return tintCache->FindTintedMaterial(colour); }
    void TintText(const ScriptRuntime::Ref<RichText::RichTextBase>& label, NuvroEngine::Color32 face, NuvroEngine::Color32 outline) { tintCache->TintText(label, face, outline); }
    ScriptRuntime::Ref<RichText::RichTextBase> FindTintedText(NuvroEngine::Color32 face, NuvroEngine::Color32 outline) { return tintCache->FindTintedText(face, outline); }

    // Inspector references and settings.
    bool useShopIdLayout;
    int32_t shopId;
    ScriptRuntime::Ref<NuvroEngine::Transform> popupParent;
    ScriptRuntime::Ref<NuvroEngine::GameObject> shelfRoot;
    // The reveal panel that follows the basket rig; the shop screen reveals bought boxes on it.
    ScriptRuntime::Ref<BoxRevealPanel> cartFollower;
    ScriptRuntime::Ref<NuvroEngine::GameObject> boxPrefab;
    ScriptRuntime::Ref<NuvroEngine::GameObject> itemBoxPrefab;
    ScriptRuntime::Ref<NuvroEngine::GameObject> accessoryBoxPrefab;
    ScriptRuntime::Ref<ShelfLayout> layout;
    ScriptRuntime::Ref<ShelfLayoutHolder> defaultLayout;
    ScriptRuntime::Ref<ShelfLayoutHolder> layoutCode1;
    ScriptRuntime::Ref<ShelfLayoutHolder> layoutCode8;
    ScriptRuntime::Ref<ShelfLayoutHolder> layoutCode6;

    // Browsing, holding and the basket.
    bool screenCaptured;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::GameObject>>> shelfBoxes;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<FigureBox>>> shelfBoxComponents;
    ScriptRuntime::Ref<NuvroEngine::GameObject> heldBox;
    ScriptRuntime::Ref<ScriptRuntime::Array<bool>> basketSlotUsed;
    bool holding;
    bool pressOnBox;
    bool inputEnabled;
    bool rotationEnabled;
    bool overlayDimmed;
    bool rewardBoxPending;
    // Applies to box prices when 1 to 99.
    int32_t discountPercent;
    int32_t columnCount;
    int32_t basketCount;
    NuvroEngine::Vector3 pointerDownPosition;
    float pressYaw;
    float pressPitch;
    float dragYaw;
    float dragPitch;
    float pressTime;
    float referenceDpi;
    float rigXAtPress;
    float targetYaw;
    int32_t tossCounter;
    int32_t targetColumn;
    // Times each toss voice line was played, in the district record's order.
    std::vector<std::pair<std::string, int32_t>> tossLineCounts;
    std::vector<std::pair<std::string, int32_t>> tutorialTossLineCounts;
    ScriptRuntime::Ref<BoxTintCache> tintCache;

private:
    void ScrollRigTo(int32_t column, float duration, std::function<void()> done);
    void PlayLidSequence(ScriptRuntime::Ref<NuvroEngine::GameObject> box);
    void StartDimming(bool in);
    bool ChooseLayout();
    bool BuildColumn(int32_t column);
    bool PlaceStack(int32_t column, int32_t slot, const ScriptRuntime::Ref<NuvroEngine::Transform>& slotParent);
    ScriptRuntime::Ref<FigureBox> MakeBox(const ScriptRuntime::Ref<BoxEntry>& entry);
};

// The scene objects the shelves move: the basket with its slot anchors and poses, the
// point boxes drop to, the hand that holds a box, and the dimming overlay.
class ShopBasketRig : public NuvroEngine::NovaBehaviour
{
public:
    static ScriptRuntime::Ref<ShopBasketRig> get_Instance();
    static void ResetStatics();

    void Awake();
    // Clears the instance only when it is this rig.
    void OnDestroy();

    ScriptRuntime::Ref<NuvroEngine::GameObject> basket;
    ScriptRuntime::Ref<NuvroEngine::GameObject> basketContents;
    ScriptRuntime::Ref<NuvroEngine::GameObject> dimOverlay;
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptRuntime::Ref<NuvroEngine::Transform>>> slotAnchors;
    ScriptRuntime::Ref<NuvroEngine::Transform> dropPoint;
    ScriptRuntime::Ref<NuvroEngine::Transform> raisedPose;
    ScriptRuntime::Ref<NuvroEngine::Transform> holdParent;
    ScriptRuntime::Ref<NuvroEngine::Transform> restPose;
};
} // namespace Game::Figures::Shop
