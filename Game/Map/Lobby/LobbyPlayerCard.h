#pragma once
// One player of the local battle lobby's player list as a card: the player's name (or
// formatted player code), score badge and frame, numbers, status icon and an action button
// whose look follows the entry's state. The card's content slides sideways under the
// finger: a drag starts once the finger moves fast enough and near enough to the
// horizontal in one frame, a release settles the content at whichever of the rest and
// open positions is nearer, and a swipe on the card opens or closes it. Open, it shows a
// remove button that slides the card out and reports the removal. The list reads
// get_IsDragging to hold its scrolling while a drag runs.
//
// A player's name is another player's text: it is cut to kNameLength characters and
// shown as plain text, never as markup, and it is not logged; a status icon shows only
// when its name is one of the icon atlas's sprites.

#include <cstdint>

#include "Game/Core/Helpers/ScriptEvent.h"
#include "Game/FrontEnd/Input/SwipeData.h"
#include "Game/LocalMultiplayer/LobbyPlayerInfo.h"
#include "Game/Online/LobbyPlayerEntry.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "ScriptApi/CoreModule/Material.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Physics2DModule/Physics2D.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace Game::Map
{
class LobbyPlayerCard : public NuvroEngine::NovaBehaviour
{
public:
    using Entry = Game::Online::LobbyPlayerEntry;
    using EntryRef = ScriptRuntime::Ref<Entry>;
    using EntryHandler = Game::Core::ScriptEvent<EntryRef>::Handler;
    using RemovedHandler = Game::Core::ScriptEvent<EntryRef, ScriptRuntime::Ref<LobbyPlayerCard>>::Handler;
    using PlainHandler = Game::Core::ScriptEvent<>::Handler;
    using InfoRef = ScriptRuntime::Ref<Game::LocalMultiplayer::LobbyPlayerInfo>;
    using InfoHandler = Game::Core::ScriptEvent<InfoRef>::Handler;

    static constexpr const char* kDragText = "LobbyPlayerCard: a drag started";
    static constexpr const char* kTagText = "NEARBY";
    static constexpr const char* kAvailableKey = "LOBBY_CARD_AVAILABLE";
    static constexpr const char* kBusyKey = "LOBBY_CARD_BUSY";
    static constexpr const char* kUnavailableKey = "LOBBY_CARD_UNAVAILABLE";
    // The longest name shown, in characters; a longer one is cut.
    static constexpr int32_t kNameLength = 16;
    static constexpr float kOpenDragFactor = 0.33f;
    static constexpr float kRemoveOffset = -300.0f;
    static constexpr float kRemoveFadeSeconds = 0.25f;
    static constexpr float kNormalFontMinimum = 5.0f;
    static constexpr float kBusyFontMinimum = 8.0f;

    void ctor();
    void OnEnable();
    void OnDisable();
    void OnDestroy();

    void add_Clicked(const EntryHandler& handler) { m_Clicked.Add(handler); }
    void remove_Clicked(const EntryHandler& handler) { m_Clicked.Remove(handler); }
    void add_RemoveRequested(const EntryHandler& handler) { m_RemoveRequested.Add(handler); }
    void remove_RemoveRequested(const EntryHandler& handler) { m_RemoveRequested.Remove(handler); }
    void add_Removed(const RemovedHandler& handler) { m_Removed.Add(handler); }
    void remove_Removed(const RemovedHandler& handler) { m_Removed.Remove(handler); }
    void add_DragStarted(const PlainHandler& handler) { m_DragStarted.Add(handler); }
    void remove_DragStarted(const PlainHandler& handler) { m_DragStarted.Remove(handler); }
    void add_DragEnded(const PlainHandler& handler) { m_DragEnded.Add(handler); }
    void remove_DragEnded(const PlainHandler& handler) { m_DragEnded.Remove(handler); }
    void add_Refreshed(const PlainHandler& handler) { m_Refreshed.Add(handler); }
    void remove_Refreshed(const PlainHandler& handler) { m_Refreshed.Remove(handler); }

    // Binds the card to the entry (none unbinds it); another entry than the bound one
    // puts the content back at rest. The rest position is taken at the first binding.
    void SetPlayer(EntryRef entry, bool readOnly);
    // Binds the card to a player of the lobby's nearby or friend list: its name (its id as
    // a friend code when it has none), read-only in nearby mode; the action button then
    // raises Chosen with the player instead of Clicked.
    void Bind(InfoRef player, bool nearbyMode);
    void add_Chosen(const InfoHandler& handler) { m_Chosen.Add(handler); }
    void remove_Chosen(const InfoHandler& handler) { m_Chosen.Remove(handler); }
    bool get_IsDragging() const { return dragging; }
    // The content's distance to the open position is below its distance to rest.
    bool NearerOpen();

    // The handlers of the toolkit's items, the touch update and the swipe detector.
    void OnActionClicked();
    void OnPressed();
    void OnReleased();
    void OnRemoveClicked();
    void OnTouchesUpdated();
    void OnSwiped(Game::FrontEnd::SwipeData swipe);
    ScriptRuntime::IEnumerator SwipeSequence(Game::FrontEnd::SwipeData swipe);
    // The entry's change events; the first also raises Refreshed.
    void OnEntryChanged(EntryRef entry);
    void OnEntryChangedB();
    void OnEntryChangedC();

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    Game::Core::ScriptEvent<EntryRef> m_Clicked;
    Game::Core::ScriptEvent<EntryRef> m_RemoveRequested;
    Game::Core::ScriptEvent<EntryRef, ScriptRuntime::Ref<LobbyPlayerCard>> m_Removed;
    Game::Core::ScriptEvent<> m_DragStarted;
    Game::Core::ScriptEvent<> m_DragEnded;
    Game::Core::ScriptEvent<> m_Refreshed;
    Game::Core::ScriptEvent<InfoRef> m_Chosen;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> badgeSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> statusIcon;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> badgeFrame;
    ScriptRuntime::Ref<RichText::RichTextBase> scoreText;
    ScriptRuntime::Ref<RichText::RichTextBase> nameText;
    ScriptRuntime::Ref<RichText::RichTextBase> secondNumberText;
    ScriptRuntime::Ref<RichText::RichTextBase> tagText;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> buttonBackground;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> actionButton;
    ScriptRuntime::Ref<RichText::RichTextBase> buttonLabel;
    ScriptRuntime::Ref<NuvroEngine::Behaviour> buttonCollider;
    ScriptRuntime::Ref<NuvroEngine::GameObject> unlistedGroup;
    ScriptRuntime::Ref<NuvroEngine::Material> normalLabelMaterial;
    ScriptRuntime::Ref<NuvroEngine::Material> disabledLabelMaterial;
    ScriptRuntime::Ref<NuvroEngine::GameObject> listedGroup;
    ScriptRuntime::Ref<NuvroEngine::Transform> content;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> cardItem;
    // The swipe's hit area.
    ScriptRuntime::Ref<NuvroEngine::Collider2D> cardCollider;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> removeButton;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> removeSprite;
    ScriptRuntime::Ref<RichText::RichTextBase> removeLabel;
    float openX;
    float spareFloat;
    float minimumX;
    float maximumX;
    float swipeDirectionThreshold;
    float dragStartDistance;
    float slideSpeed;
    float removalSpeed;
    EntryRef entry;
    InfoRef player;
    bool readOnly;
    float dragFactor;
    NuvroEngine::Vector3 restPosition;
    bool restStored;
    bool pressed;
    NuvroEngine::Vector2 lastTouch;
    bool dragging;

private:
    void SetRemoveButtonState(bool enabled);
    void Refresh();
    void ShowListedDetails();
    void ShowStatusIcon(const ScriptRuntime::Ref<System::String>& iconName);
    void SetLabelState(bool tagShown, NuvroEngine::Color nameColour, bool buttonEnabled, NuvroEngine::Color background, float fontMinimum,
                       NuvroEngine::Color labelColour, const ScriptRuntime::Ref<NuvroEngine::Material>& material, const char* key);
    void SlideTo(NuvroEngine::Vector3 target, bool enableRemoveAfter);
    void ListenToEntry(bool listen);
    void PutContentAtRest();
    NuvroEngine::Vector3 OpenPosition();

    int m_ActionHandler = 0;
    int m_PressHandler = 0;
    int m_ReleaseHandler = 0;
    int m_RemoveHandler = 0;
    int m_TouchHandler = 0;
    bool m_SwipeSubscribed = false;
};
} // namespace Game::Map
