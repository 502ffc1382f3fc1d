#pragma once
// The layout roles a component takes. Layout elements report their sizes, computed for
// children before parents; layout controllers place rect transforms, parents before
// children: layout groups their children's rects, self controllers their own rect.

#include <cstdint>

namespace NuvroEngine::UI
{
// The engine's driven-property bits of a rect transform's size delta, which the fitters
// record as theirs; a player records nothing with them.
constexpr int32_t kDrivenSizeDeltaX = 4096;
constexpr int32_t kDrivenSizeDeltaY = 8192;

class ILayoutElement
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ILayoutElement";
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
    virtual float minWidth() = 0;
    virtual float preferredWidth() = 0;
    virtual float flexibleWidth() = 0;
    virtual float minHeight() = 0;
    virtual float preferredHeight() = 0;
    virtual float flexibleHeight() = 0;
    virtual int32_t layoutPriority() = 0;
};

class ILayoutController
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ILayoutController";
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// Places its children: a rect under an enabled group has its layout rebuilt from the group.
class ILayoutGroup : public virtual ILayoutController
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ILayoutGroup";
};

// Sizes its own rect, before the groups on the same object place the children.
class ILayoutSelfController : public virtual ILayoutController
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ILayoutSelfController";
};
// A component that takes its rect out of the layout of its parent's groups.
class ILayoutIgnorer
{
public:
    static constexpr const char* kTypeName = "NuvroEngine.UI.ILayoutIgnorer";
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() = 0;
};
} // namespace NuvroEngine::UI
