#pragma once
// The graphic the rich-text input field's caret object carries. The field draws the
// caret and the selection highlight into that object's canvas renderer itself and sets
// only this graphic's colour and raycast flag; the graphic builds no geometry of its own,
// so a rebuild of it never replaces what the field drew.

#include "ScriptApi/UI/MaskableGraphic.h"

namespace RichText
{
class RichCaretGraphic : public NuvroEngine::UI::MaskableGraphic
{
public:
    void ctor() { MaskableGraphic::ctor(); }

protected:
    void UpdateGeometry() override {}
};
} // namespace RichText
