#pragma once
// A short notice over the shop screen (the discount a timed event grants): its text, shown
// when opened and hidden when closed.

#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace RichText
{
class RichTextBase;
} // namespace RichText

namespace Game::Figures::Shop
{
class ShopNotice : public NuvroEngine::NovaBehaviour
{
public:
    void SetText(ScriptRuntime::Ref<System::String> text);
    void Open();
    void Close();

    ScriptRuntime::Ref<RichText::RichTextBase> text;
};
} // namespace Game::Figures::Shop
