#pragma once
// The page-by-page carousel of the towers on the loadout hub: one page per tower, its view
// following an anchor sprite on a content strip the finger drags. A release snaps to the
// nearest page, or one page on after a quick flick; beyond either end the strip follows
// the finger at half speed. Finished towers show white, the others black; the page dots
// show and pick the page, and each change of page plays the selection sound. At rest it
// does no work on the views.

#include <cstdint>
#include <memory>
#include <vector>

#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Tower/TowerDefinition.h"
#include "Game/Tower/Widgets/TowerListItem.h"
#include "Game/Tower/Widgets/TowerPageDots.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/Tween/Tween.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Tower
{
class TowerCarousel : public NuvroEngine::NovaBehaviour
{
public:
    using TouchAreaArray = ScriptRuntime::Array<ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent>>;
    using TowerList = System::Collections::Generic::List<ScriptRuntime::Ref<TowerDefinition>>;
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<TowerListEntry>>;

    static constexpr const char* kSelectSound = "UI_PageSelect";
    static constexpr const char* kViewNameSuffix = "_View";
    static constexpr const char* kAnchorNameSuffix = "_Anchor";
    static constexpr float kSwipeWindowSeconds = 0.2f;
    // A drag starts only for a movement more than this many times wider than high.
    static constexpr float kMinDragSlope = 1.6f;
    static constexpr float kOverscrollSpeed = 0.5f;
    static constexpr float kSnapSeconds = 0.25f;
    // The screen density taken when the screen reports none.
    static constexpr float kFallbackDpi = 160.0f;

    void ctor();

    // Builds the pages on the first call, tints them by completion, picks the page (-1:
    // the page of the tower finished last; an index past the last page is the last page)
    // and slides the strip in from one page to the right.
    void Show(int32_t index);
    void SnapTo(int32_t index);

    float get_Offset() const { return m_Offset; }
    void set_Offset(float offset);
    int32_t get_Index() const { return m_Index; }
    // Takes max(0, index); a change plays the selection sound.
    void set_Index(int32_t index);
    int32_t MaxIndex() const { return m_MaxIndex; }
    float PageWidth() const { return m_PageWidth; }
    bool IsSnapping() const { return m_SnapTween != nullptr; }
    const ScriptRuntime::Ref<EntryList>& Entries() const { return m_Entries; }

    void OnGroupChanged();
    void OnPress();
    void OnRelease();

    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void Update();
    void LateUpdate();
    void OnSnapComplete();
    void UpdateViewPositions();

    // Scene references.
    ScriptRuntime::Ref<NuvroEngine::GameObject> ViewTemplate;
    ScriptRuntime::Ref<NuvroEngine::GameObject> AnchorTemplate;
    ScriptRuntime::Ref<NuvroEngine::Transform> Content;
    ScriptRuntime::Ref<TouchAreaArray> TouchAreas;
    ScriptRuntime::Ref<NuvroEngine::Camera> InputCamera;
    // The page dots; they outlive the carousel's enabled time.
    TowerPageDots* PageDots = nullptr;
    float DragThreshold;
    float SwipeThreshold;

    // Runtime state: the towers sorted by their place in the list (built on the first
    // Show) and one entry per page.
    ScriptRuntime::Ref<TowerList> m_Towers;
    ScriptRuntime::Ref<EntryList> m_Entries;

private:
    struct DragSample
    {
        float dx;
        float time;
    };

    void BuildPages();
    int32_t PageOfLastCompletion() const;
    void PlaceContent();
    void StopSnap();
    void Unhook();

    float m_PageWidth;
    NuvroEngine::Vector3 m_ContentStart;
    float m_ScrollExtent;
    int32_t m_MaxIndex;
    bool m_Pressed;
    bool m_Dragging;
    NuvroEngine::Vector3 m_PressStart;
    NuvroEngine::Vector3 m_Current;
    NuvroEngine::Vector3 m_Previous;
    bool m_Initialised;
    float m_ViewHeight;
    float m_Offset;
    int32_t m_Index;

    std::vector<DragSample> m_Samples;
    std::shared_ptr<Tween::Tween> m_SnapTween;
    struct TouchHook
    {
        Sprite2D::UIItem* item;
        std::shared_ptr<const bool> alive;
        int press;
        int release;
    };
    std::vector<TouchHook> m_TouchHooks;
    int m_GroupHook = 0;
};
} // namespace Game::Tower
