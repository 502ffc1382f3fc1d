/*
 * Creates and publishes the objects the shop scene shares: the shelves, the basket rig and the
 * shop context. Shelves and rig enter their holders in Awake and leave them in OnDestroy, so
 * get_Instance is empty outside that span. The context is made at the first request and is not
 * touched by the shelves' OnDestroy, which lets a stock or pending event set before the scene
 * loads reach it and last beyond it. The registrations at the end list the members the script
 * runtime reaches by name.
 */
#include "Game/Figures/Shop/BlindBoxShelves.h"

#include "Game/Figures/Shop/BoxRevealPanel.h"

#include "Game/Figures/Shop/FigureBox.h"

#include <string>

#include "Platform/ScriptRuntime/RunObject.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Input.h"

namespace Game::Figures::Shop
{
using ScriptRuntime::Ref;

namespace
{
// Kept for one run of the runtime: a restart finds none.
ScriptRuntime::RunObject<BlindBoxShelves> s_ShelvesInstance;
// Not covered by the shelves' ResetStatics; the rig has its own, so a full reset needs both calls.
ScriptRuntime::RunObject<ShopBasketRig> s_RigInstance;
ScriptRuntime::RunObject<ShopContext> s_ShopContext;

// The position is the item type's number, so the order must not change: type 2 reads
// "ItemTypeBattery". The compiler rejects an eighth key, but not a missing one, which would leave
// a null pointer at the end for the constructor to read.
constexpr const char* kItemTypeTextKeys[ShopContext::kItemTypeCount] = {
    "ItemTypeFigure", "ItemTypeCharm", "ItemTypeBattery", "ItemTypeAccessory", "ItemTypePaint", "ItemTypeBox", "ItemTypeSpecial",
};
} // namespace

void ShopContext::ctor()
{
    // Set explicitly because a zeroed field would read as the event with id 0.
    PendingEventId = -1;
    ItemTypeTextKeys = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>>();
    // Fills keys 0 to 6, each once; Add does not accept a key twice.
    for (int32_t type = 0; type < kItemTypeCount; ++type)
        ItemTypeTextKeys->Add(type, System::String::New(kItemTypeTextKeys[type]));
}

Ref<BlindBoxShelves> BlindBoxShelves::get_Instance()
{
    // Empty before Awake and after OnDestroy, so callers outside the scene's life must test the
    // result.
    return Ref<BlindBoxShelves>(s_ShelvesInstance.Get());
}

Ref<ShopContext> BlindBoxShelves::Context()
{
    // Gives a context on each call, unlike get_Instance. After ResetStatics the next call makes a
    // new one with first values, while a reference kept from before still points to the old one,
    // so ask again rather than store it.
    return s_ShopContext.GetOrMake([] { return ScriptRuntime::New<ShopContext>(); });
}

void BlindBoxShelves::ResetStatics()
{
    s_ShelvesInstance.Clear();
    s_ShopContext.Clear();
}

void BlindBoxShelves::ctor()
{
    // Made here and not while the shelves are built, so boxes can be added, counted and cleared
    // before BuildShelves has run.
    shelfBoxes = ScriptRuntime::New<System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>>();
    shelfBoxComponents = ScriptRuntime::New<System::Collections::Generic::List<Ref<FigureBox>>>();
    // One flag per basket slot, indexed 0 to 4. These flags and basketCount are separate state:
    // whoever fills or empties the basket must keep both in step.
    basketSlotUsed = ScriptRuntime::NewArray<bool>(kBasketSize);
    // Both switches have to be set, as a zeroed bool would start the aisle with input and rotation
    // off.
    inputEnabled = true;
    rotationEnabled = true;
    // The divisor of the gesture rules: at 258 dpi one unit is 258 / 129 = 2 pixels, so a swipe
    // needs the same length of finger travel on either screen. It must not be 0.
    referenceDpi = kReferenceDpi;
    // The tint methods in the header use the cache without a null test, so it must exist before
    // the first of them is called.
    tintCache = ScriptRuntime::New<BoxTintCache>();
}

void BlindBoxShelves::Awake()
{
    s_ShelvesInstance.Set(Ref<BlindBoxShelves>(this));
    // This is a setting of the whole input system and not of this scene, which is why OnDestroy
    // has to turn it back.
    NuvroEngine::Input::set_multiTouchEnabled(false);
}

void BlindBoxShelves::OnDestroy()
{
    // Cleared without comparing: the shop scene holds one shelves component.
    s_ShelvesInstance.Clear();
    // Sets true whatever the value was before Awake; without it the screens after the shop would
    // stay limited to a single touch.
    NuvroEngine::Input::set_multiTouchEnabled(true);
}

Ref<ShopBasketRig> ShopBasketRig::get_Instance()
{
    return Ref<ShopBasketRig>(s_RigInstance.Get());
}

void ShopBasketRig::ResetStatics()
{
    s_RigInstance.Clear();
}

void ShopBasketRig::Awake()
{
    // The latest rig to wake replaces any earlier one.
    s_RigInstance.Set(Ref<ShopBasketRig>(this));
}

void ShopBasketRig::OnDestroy()
{
    // Compared first because rigs can overlap: if rig A wakes, then B, and A is destroyed last, B
    // stays published. An unconditional clear would drop B while it is still in use.
    if (s_RigInstance.Get() == this)
        s_RigInstance.Clear();
}
} // namespace Game::Figures::Shop

// Derives from the runtime's plain Object and not from a scene component, so no scene owns it and
// its life depends on the holder above. The quoted names are what the runtime looks members up by;
// the compiler does not check them against the C++ names.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopContext, ScriptRuntime::Object, "Game.Shop.dll", "Game.Figures.Shop", "ShopContext")
{
    using Game::Figures::Shop::ShopContext;
    c.Field("ShelfStock", &ShopContext::ShelfStock);
    c.Field("PendingEventId", &ShopContext::PendingEventId);
    c.Field("ShopCode", &ShopContext::ShopCode);
    c.Field("CurrentShop", &ShopContext::CurrentShop);
    c.Field("UseRunTally", &ShopContext::UseRunTally);
    c.Field("ReturningFromOpening", &ShopContext::ReturningFromOpening);
    c.Field("ItemTypeTextKeys", &ShopContext::ItemTypeTextKeys);
    c.Method("ctor", &ShopContext::ctor);
}

// The two toss line counts are not listed: they are plain C++ vectors of strings and numbers and
// hold no script references. The static helpers, such as ColumnId and Balance, are left out too.
NUVRO_SCRIPT_CLASS(Game::Figures::Shop::BlindBoxShelves, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "BlindBoxShelves")
{
    using Game::Figures::Shop::BlindBoxShelves;
    c.Field("useShopIdLayout", &BlindBoxShelves::useShopIdLayout);
    c.Field("shopId", &BlindBoxShelves::shopId);
    c.Field("popupParent", &BlindBoxShelves::popupParent);
    c.Field("shelfRoot", &BlindBoxShelves::shelfRoot);
    c.Field("cartFollower", &BlindBoxShelves::cartFollower);
    c.Field("boxPrefab", &BlindBoxShelves::boxPrefab);
    c.Field("itemBoxPrefab", &BlindBoxShelves::itemBoxPrefab);
    c.Field("accessoryBoxPrefab", &BlindBoxShelves::accessoryBoxPrefab);
    c.Field("layout", &BlindBoxShelves::layout);
    c.Field("defaultLayout", &BlindBoxShelves::defaultLayout);
    c.Field("layoutCode1", &BlindBoxShelves::layoutCode1);
    c.Field("layoutCode8", &BlindBoxShelves::layoutCode8);
    c.Field("layoutCode6", &BlindBoxShelves::layoutCode6);
    c.Field("screenCaptured", &BlindBoxShelves::screenCaptured);
    c.Field("shelfBoxes", &BlindBoxShelves::shelfBoxes);
    c.Field("shelfBoxComponents", &BlindBoxShelves::shelfBoxComponents);
    c.Field("heldBox", &BlindBoxShelves::heldBox);
    c.Field("basketSlotUsed", &BlindBoxShelves::basketSlotUsed);
    c.Field("holding", &BlindBoxShelves::holding);
    c.Field("pressOnBox", &BlindBoxShelves::pressOnBox);
    c.Field("inputEnabled", &BlindBoxShelves::inputEnabled);
    c.Field("rotationEnabled", &BlindBoxShelves::rotationEnabled);
    c.Field("overlayDimmed", &BlindBoxShelves::overlayDimmed);
    c.Field("rewardBoxPending", &BlindBoxShelves::rewardBoxPending);
    c.Field("discountPercent", &BlindBoxShelves::discountPercent);
    c.Field("columnCount", &BlindBoxShelves::columnCount);
    c.Field("basketCount", &BlindBoxShelves::basketCount);
    c.Field("pointerDownPosition", &BlindBoxShelves::pointerDownPosition);
    c.Field("pressYaw", &BlindBoxShelves::pressYaw);
    c.Field("pressPitch", &BlindBoxShelves::pressPitch);
    c.Field("dragYaw", &BlindBoxShelves::dragYaw);
    c.Field("dragPitch", &BlindBoxShelves::dragPitch);
    c.Field("pressTime", &BlindBoxShelves::pressTime);
    c.Field("referenceDpi", &BlindBoxShelves::referenceDpi);
    c.Field("rigXAtPress", &BlindBoxShelves::rigXAtPress);
    c.Field("targetYaw", &BlindBoxShelves::targetYaw);
    c.Field("tossCounter", &BlindBoxShelves::tossCounter);
    c.Field("targetColumn", &BlindBoxShelves::targetColumn);
    // The only field here with flags: the cache is working state made by the constructor, so it is
    // kept private and out of the serialized scene data.
    c.Field("tintCache", &BlindBoxShelves::tintCache, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized);
    c.Method("ctor", &BlindBoxShelves::ctor);
    c.Method("Awake", &BlindBoxShelves::Awake);
    c.Method("OnDestroy", &BlindBoxShelves::OnDestroy);
    c.Method("BuildShelves", &BlindBoxShelves::BuildShelves);
    c.Method("BasketTotal", &BlindBoxShelves::BasketTotal);
    c.Method("SetSlotUsed", &BlindBoxShelves::SetSlotUsed);
    c.Method("ClaimBasketSlot", &BlindBoxShelves::ClaimBasketSlot);
    c.Method("CanTake", &BlindBoxShelves::CanTake);
    c.Method("CurrentColumn", &BlindBoxShelves::CurrentColumn);
    c.Method("ColumnX", &BlindBoxShelves::ColumnX);
    c.Method("ScrollToColumn", &BlindBoxShelves::ScrollToColumn);
    c.Method("EnableInput", &BlindBoxShelves::EnableInput);
    c.Method("EnableRotation", &BlindBoxShelves::EnableRotation);
    c.Method("ShakeShelves", &BlindBoxShelves::ShakeShelves);
    c.Method("MoveToBasket", &BlindBoxShelves::MoveToBasket);
    c.Method("AddHeldToBasket", &BlindBoxShelves::AddHeldToBasket);
    c.Method("PresentHeldBox", &BlindBoxShelves::PresentHeldBox);
    c.Method("PresentBox", &BlindBoxShelves::PresentBox);
    c.Method("LiftBox", &BlindBoxShelves::LiftBox);
    c.Method("MoveHeldToDropPoint", &BlindBoxShelves::MoveHeldToDropPoint);
    c.Method("ShowHeldInfo", &BlindBoxShelves::ShowHeldInfo);
    c.Method("ReturnToShelf", &BlindBoxShelves::ReturnToShelf);
    c.Method("MoveBoxToShelfSpot", &BlindBoxShelves::MoveBoxToShelfSpot);
    c.Method("FinishReturn", &BlindBoxShelves::FinishReturn);
    // Returns an IEnumerator, as do the notice, dialogue and dimming methods below, so it can wait
    // between steps, while Awake runs through in one call.
    c.Method("Start", &BlindBoxShelves::Start);
    c.Method("ShowDiscountNotice", &BlindBoxShelves::ShowDiscountNotice);
    c.Method("AwaitRewardBox", &BlindBoxShelves::AwaitRewardBox);
    c.Method("PlayDialogueNamed", &BlindBoxShelves::PlayDialogueNamed);
    c.Method("PlayConversationNamed", &BlindBoxShelves::PlayConversationNamed);
    c.Method("PlayDialogue", &BlindBoxShelves::PlayDialogue);
    c.Method("DimOverlayIn", &BlindBoxShelves::DimOverlayIn);
    c.Method("DimOverlayOut", &BlindBoxShelves::DimOverlayOut);
    c.Method("BasketBoxes", &BlindBoxShelves::BasketBoxes);
    c.Method("ClearBasket", &BlindBoxShelves::ClearBasket);
    c.Method("BasketHasReveal", &BlindBoxShelves::BasketHasReveal);
    c.Method("FirstBoxToReveal", &BlindBoxShelves::FirstBoxToReveal);
    c.Method("PlaceRewardBox", &BlindBoxShelves::PlaceRewardBox);
}

NUVRO_SCRIPT_CLASS(Game::Figures::Shop::ShopBasketRig, NuvroEngine::NovaBehaviour, "Game.Shop.dll", "Game.Figures.Shop", "ShopBasketRig")
{
    using Game::Figures::Shop::ShopBasketRig;
    c.Field("basket", &ShopBasketRig::basket);
    c.Field("basketContents", &ShopBasketRig::basketContents);
    c.Field("dimOverlay", &ShopBasketRig::dimOverlay);
    // Basket slots are numbered 0 to 4, as in basketSlotUsed, so a list with fewer than five
    // anchors leaves a slot without a place for its box.
    c.Field("slotAnchors", &ShopBasketRig::slotAnchors);
    c.Field("dropPoint", &ShopBasketRig::dropPoint);
    c.Field("raisedPose", &ShopBasketRig::raisedPose);
    c.Field("holdParent", &ShopBasketRig::holdParent);
    c.Field("restPose", &ShopBasketRig::restPose);
    c.Method("Awake", &ShopBasketRig::Awake);
    c.Method("OnDestroy", &ShopBasketRig::OnDestroy);
}
