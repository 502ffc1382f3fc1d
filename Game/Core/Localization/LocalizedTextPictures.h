#pragma once
// Localized texts that give way to a picture in some languages: in English, and in
// Japanese for one title key, the text is hidden and a prepared picture shown instead;
// in every other language the text shows and the picture hides. Both drive their own
// text component and swap again on every language change while enabled.
//
// LocalizedTextWithPicture switches game objects: the picture's, the text's and a
// companion shown with the text. LocalizedTextWithRenderedPicture switches the
// picture's renderer and the text's game object.

#include "Game/Core/Localization/LocalizedText.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace Game::Core
{
class LocalizedTextPictureBase : public LocalizedText
{
public:
    // The Japanese title text drawn as a picture.
    static constexpr const char* kJapanesePictureKey = "title_logo";

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Whether the current language shows the picture in place of the text.
    bool ShowsPicture() const;
    bool ShowsPictureFor(GameLanguage language) const;
    virtual void UpdateVisibility() {}

    ScriptRuntime::Ref<NuvroEngine::GameObject> AlternateObject;
    ScriptRuntime::Ref<RichText::RichTextBase> OwnText;
};

class LocalizedTextWithPicture : public LocalizedTextPictureBase
{
public:
    void UpdateVisibility() override;

    ScriptRuntime::Ref<NuvroEngine::GameObject> CompanionObject;
};

class LocalizedTextWithRenderedPicture : public LocalizedTextPictureBase
{
public:
    void UpdateVisibility() override;
};
} // namespace Game::Core
