#pragma once
// The achievement list: one row per definition (the first row laid out in the prefab, the
// others copies of it below one another), each with its picture, title and description,
// white when complete and a grey row with a black silhouette and a lock when not, and the
// counts of completed and all achievements. The panel slides open and closed; its two
// close buttons take presses only once it is open.

#include <cstdint>

#include "Game/Missions/Achievements/AchievementConfig.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Game/Toolkits/Sprite2D/ToolkitPartComponents.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Missions
{
class AchievementEntry : public NuvroEngine::NovaBehaviour
{
public:
    static constexpr const char* kTextTable = "Achievements";
    static constexpr const char* kDescriptionSuffix = "_DESC";

    // Fills the row from the definition (nothing for none).
    void SetUp(const ScriptRuntime::Ref<AchievementDefinition>& definition);

    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> iconSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::SpriteComponent> frameSprite;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> titleText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> descriptionText;
    ScriptRuntime::Ref<NuvroEngine::GameObject> lockedMark;
};

class AchievementScreen : public NuvroEngine::NovaBehaviour
{
public:
    using EntryList = System::Collections::Generic::List<ScriptRuntime::Ref<AchievementEntry>>;
    using ClosedHandler = ScriptRuntime::Delegate<void()>;

    // The list's scrollable length beyond its rows.
    static constexpr float kContentMargin = 31.0f;

    // Slides of 0.25 s.
    void ctor();

    void Start();
    void OnDisable();
    void OnDestroy();

    // Fills the rows and the counts and slides the panel open.
    void Display();
    // Closes the list (sliding when animated); the buttons stop taking presses at once.
    void Close(bool animated);
    void BuildRows();

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    ClosedHandler onClosed;
    ScriptRuntime::Ref<AchievementEntry> entryTemplate;
    ScriptRuntime::Ref<Sprite2DToolkit::ScrollAreaComponent> scrollArea;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> completedCountText;
    ScriptRuntime::Ref<Sprite2DToolkit::TextMeshComponent> totalCountText;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButtonA;
    ScriptRuntime::Ref<Sprite2DToolkit::UIItemComponent> closeButtonB;
    ScriptRuntime::Ref<NuvroEngine::GameObject> panel;
    NuvroEngine::Vector3 shownPosition;
    NuvroEngine::Vector3 hiddenPosition;
    float entrySpacing;
    float moveDuration;
    ScriptRuntime::Ref<EntryList> entries;

private:
    void ListenToCloseButtons(bool listen);
    void Hide();
    void SetButtonsShown(bool shown);

    int m_CloseHandlerA = -1;
    int m_CloseHandlerB = -1;
};
} // namespace Game::Missions
