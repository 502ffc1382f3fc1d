// The interface's prefabs. The notice pop-up: the root holds the darkened backdrop
// sprite and the notice behaviour; its child "Panel" is the box that scales in, holding
// the title and body labels and the close button with its label.

#include "Game/Core/Ui/NoticePopup.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "ScriptApi/RichText/RichTextBase.h"
#include "Tools/NuvroPack/GameContent/GameContentWriter.h"

namespace
{
using ScriptRuntime::Ref;

void WriteNoticePrefab(GameContentWriter& writer)
{
    using Game::Core::NoticePopup;
    Ref<NuvroEngine::GameObject> root = writer.NewPrefab(NoticePopup::kDefaultPrefabPath);
    if (root == nullptr)
        return;
    Ref<NuvroEngine::GameObject> panel = GameContentWriter::NewChild(root, "Panel");
    Ref<NuvroEngine::GameObject> title = GameContentWriter::NewChild(panel, "Title");
    Ref<NuvroEngine::GameObject> body = GameContentWriter::NewChild(panel, "Body");
    Ref<NuvroEngine::GameObject> button = GameContentWriter::NewChild(panel, "Button");

    Ref<NoticePopup> notice = root->AddComponent<NoticePopup>();
    if (notice == nullptr)
    {
        writer.Fail(std::string("the prefab ") + NoticePopup::kDefaultPrefabPath + " lacks its notice behaviour");
        return;
    }
    notice->backdrop = root->AddComponent<Sprite2DToolkit::SpriteComponent>();
    notice->panel = panel->transform();
    notice->titleText = title->AddComponent<RichText::RichTextBase>();
    notice->bodyText = body->AddComponent<RichText::RichTextBase>();
    notice->closeButton = button->AddComponent<Sprite2DToolkit::UIItemComponent>();
    notice->buttonText = button->AddComponent<RichText::RichTextBase>();
    if (notice->backdrop == nullptr || notice->titleText == nullptr || notice->bodyText == nullptr ||
        notice->closeButton == nullptr || notice->buttonText == nullptr)
        writer.Fail(std::string("the prefab ") + NoticePopup::kDefaultPrefabPath + " lacks a component");
}
} // namespace

void WriteUiPrefabsContent(GameContentWriter& writer)
{
    WriteNoticePrefab(writer);
}
