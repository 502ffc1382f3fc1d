/*
 * Builds small hierarchies of game objects for the rich-text controls and registers the builders
 * with the script runtime. A builder creates its objects through the shared blocks, adds and
 * configures the components, links them to one another and returns the root. The two Apply helpers
 * give labels and selectables their common look, and the drop-down builder reuses the scrollbar
 * builder for its list. No state is kept between calls. Inside a builder the order matters where
 * one step reads what an earlier one set, such as a colour, a size or a component on the root.
 */
#include "ScriptApi/RichText/Controls/RichDefaultControls.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/RichText/Controls/RichDropdown.h"
#include "ScriptApi/RichText/Controls/RichInputField.h"
#include "ScriptApi/RichText/RichTextUI.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/Controls/DefaultControlBlocks.h"
#include "ScriptApi/UI/Controls/DefaultControls.h"
#include "ScriptApi/UI/Controls/ScrollRect.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/Controls/Toggle.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/RectMask2D.h"

namespace RichText
{
namespace Blocks = NuvroEngine::UI::DefaultControlBlocks;
using NuvroEngine::Vector2;
using ScriptRuntime::Ref;

namespace
{
// Alignment codes: middle row, centred or left.
constexpr int32_t kMiddleCenter = 514;
// 512 + 1, where kMiddleCenter is 512 + 2: the two share the row part and differ only in the
// horizontal part.
constexpr int32_t kMiddleLeft = 513;
constexpr int32_t kItalicStyle = 2;
// About 0.961 in each colour channel, a shade darker than the white selectableColor.
constexpr NuvroEngine::Color kRichItemBackgroundColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1};

// Only attaches the component. Text, alignment, size and colour are left to the calling builder.
Ref<RichTextUI> AddRichLabel(const Ref<NuvroEngine::GameObject>& gameObject)
{
    return gameObject->AddComponent<RichTextUI>();
}
} // namespace

// Overwrites both values whatever they were, so a label that needs another size or colour must set
// it after this call or, like the input field's placeholder, not use it.
void RichDefaultControls::ApplyTextDefaults(RichTextBase* text)
{
    text->set_color(labelColor);
    text->set_fontSize(14);
}

// Reads the whole colour block, changes three entries and writes the block back. The edits are
// made on a local copy, so without set_colors the selectable would not change; starting from its
// current block is what keeps the normal colour, the multiplier and the fade duration.
void RichDefaultControls::ApplyTransitionDefaults(NuvroEngine::UI::Selectable* selectable)
{
    NuvroEngine::UI::TransitionColors colors = selectable->colors();
    colors.m_HighlightedColor = NuvroEngine::Color{0.882f, 0.882f, 0.882f, 1};
    colors.m_PressedColor = NuvroEngine::Color{0.698f, 0.698f, 0.698f, 1};
    colors.m_DisabledColor = NuvroEngine::Color{0.521f, 0.521f, 0.521f, 1};
    selectable->set_colors(colors);
}

// The image and the Button sit on the root and the label on a child stretched over it, so the
// caption follows the button when it is resized.
Ref<NuvroEngine::GameObject> RichDefaultControls::BuildButton(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = Blocks::NewRoot("Button", controlSize);
    Ref<NuvroEngine::GameObject> label = Blocks::NewChild("Text", root);
    Blocks::AddSlicedImage(root, resources.standard)->set_color(selectableColor);
    ApplyTransitionDefaults(root->AddComponent<NuvroEngine::UI::Button>().Get());
    Ref<RichTextUI> text = AddRichLabel(label);
    text->set_text(System::String::New("Button"));
    text->set_alignment(kMiddleCenter);
    ApplyTextDefaults(text.Get());
    Blocks::Stretch(Blocks::RectOf(label));
    return root;
}

// Reads no sprite; the unnamed parameter gives it the same signature as the other builders. The
// text component sits on the root itself, with no child object.
Ref<NuvroEngine::GameObject> RichDefaultControls::BuildText(Resources)
{
    Ref<NuvroEngine::GameObject> root = Blocks::NewRoot("Text", controlSize);
    Ref<RichTextUI> text = AddRichLabel(root);
    text->set_text(System::String::New("New Text"));
    ApplyTextDefaults(text.Get());
    return root;
}

// Leaves the construction to the engine UI's own default scrollbar, then replaces its transition
// colours. Only two sprites are passed on, with trackSprite going in as the background; the other
// members of the shared record stay value-initialized. It relies on the returned root carrying the
// Scrollbar, whose colours are set next.
Ref<NuvroEngine::GameObject> RichDefaultControls::BuildScrollbar(Resources resources)
{
    NuvroEngine::UI::DefaultControls::Resources shared{};
    shared.standard = resources.standard;
    shared.background = resources.trackSprite;
    Ref<NuvroEngine::GameObject> root = NuvroEngine::UI::DefaultControls::CreateScrollbar(shared);
    ApplyTransitionDefaults(root->GetComponent<NuvroEngine::UI::Scrollbar>().Get());
    return root;
}

// The root holds the background image and the field, its Text Area child clips, and the
// Placeholder and Text labels lie side by side as children of that area. The field is given its
// references last, once the parts they point to are configured.
Ref<NuvroEngine::GameObject> RichDefaultControls::BuildInputField(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = Blocks::NewRoot("InputField", controlSize);
    Ref<NuvroEngine::GameObject> textArea = Blocks::NewChild("Text Area", root);
    Ref<NuvroEngine::GameObject> placeholderObject = Blocks::NewChild("Placeholder", textArea);
    Ref<NuvroEngine::GameObject> textObject = Blocks::NewChild("Text", textArea);

    Blocks::AddSlicedImage(root, resources.fieldSprite)->set_color(selectableColor);
    Ref<RichInputField> field = root->AddComponent<RichInputField>();
    ApplyTransitionDefaults(field.Get());

    // Clips both labels to the text area, which matters because word wrapping is off and a long
    // line runs on past the edge.
    textArea->AddComponent<NuvroEngine::UI::RectMask2D>();
    NuvroEngine::RectTransform* areaRect = Blocks::RectOf(textArea);
    Blocks::Stretch(areaRect);
    // Insets of 10 left and right, 6 below and 7 above: on the 160 by 30 root the text area is 140
    // wide and 17 high.
    areaRect->set_offsetMin(Vector2{10, 6});
    areaRect->set_offsetMax(Vector2{-10, -7});

    Ref<RichTextUI> text = AddRichLabel(textObject);
    text->set_text(System::String::New(""));
    text->set_enableWordWrapping(false);
    text->set_extraPadding(true);
    text->set_richText(true);
    ApplyTextDefaults(text.Get());

    Ref<RichTextUI> placeholder = AddRichLabel(placeholderObject);
    placeholder->set_text(System::String::New("Enter text..."));
    // Size and colour are set by hand here instead of through ApplyTextDefaults, because the
    // hint's colour is derived below.
    placeholder->set_fontSize(14);
    placeholder->set_fontStyle(kItalicStyle);
    placeholder->set_enableWordWrapping(false);
    placeholder->set_extraPadding(true);
    // Takes the text's colour at half its alpha, so it must come after ApplyTextDefaults has
    // coloured the text: labelColor has alpha 1, which gives the hint 0.5.
    NuvroEngine::Color hint = text->color();
    hint.a *= 0.5f;
    placeholder->set_color(hint);

    // Both labels fill the text area exactly, so the hint appears where the typed text will.
    for (const Ref<NuvroEngine::GameObject>& label : {textObject, placeholderObject})
    {
        NuvroEngine::RectTransform* rect = Blocks::RectOf(label);
        Blocks::Stretch(rect);
        rect->set_offsetMin(Vector2{0, 0});
        rect->set_offsetMax(Vector2{0, 0});
    }

    field->set_textViewport(Ref<NuvroEngine::RectTransform>(areaRect));
    field->set_textComponent(Ref<RichTextBase>(text.Get()));
    field->set_placeholder(Ref<NuvroEngine::UI::Graphic>(placeholder.Get()));
    // The field takes the font its text component already uses, so the two agree from the start.
    field->set_fontAsset(text->font());
    return root;
}

// The root shows the caption and arrow; Template below it is the list, with Viewport, Content and
// one Item nested inside, and a scrollbar beside the viewport. Components are added and linked
// first, the rectangles are laid out after that, and the template is hidden at the end.
Ref<NuvroEngine::GameObject> RichDefaultControls::BuildDropdown(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = Blocks::NewRoot("Dropdown", controlSize);
    Ref<NuvroEngine::GameObject> label = Blocks::NewChild("Label", root);
    Ref<NuvroEngine::GameObject> arrow = Blocks::NewChild("Arrow", root);
    Ref<NuvroEngine::GameObject> templateObject = Blocks::NewChild("Template", root);
    Ref<NuvroEngine::GameObject> viewport = Blocks::NewChild("Viewport", templateObject);
    Ref<NuvroEngine::GameObject> content = Blocks::NewChild("Content", viewport);
    Ref<NuvroEngine::GameObject> item = Blocks::NewChild("Item", content);
    Ref<NuvroEngine::GameObject> itemBackground = Blocks::NewChild("Item Background", item);
    Ref<NuvroEngine::GameObject> itemCheck = Blocks::NewChild("Item Checkmark", item);
    Ref<NuvroEngine::GameObject> itemLabel = Blocks::NewChild("Item Label", item);

    // This comes back as a separate root under its own name, so it is renamed and then attached to
    // the template, which also gives it the template's layer.
    Ref<NuvroEngine::GameObject> scrollbarObject = BuildScrollbar(resources);
    scrollbarObject->set_name(System::String::New("Scrollbar"));
    Blocks::AttachToParent(scrollbarObject, templateObject);
    Ref<NuvroEngine::UI::Scrollbar> scrollbar = scrollbarObject->GetComponent<NuvroEngine::UI::Scrollbar>();
    scrollbar->SetDirection(NuvroEngine::UI::ScrollbarDirection::BottomToTop, true);
    NuvroEngine::RectTransform* scrollbarRect = Blocks::RectOf(scrollbarObject);
    // Anchored along the template's whole right edge, with the pivot in the top right corner.
    Blocks::Place(scrollbarRect, Vector2{1, 0}, Vector2{1, 1});
    scrollbarRect->set_pivot(Vector2{1, 1});
    // The width is read back after SetDirection, so it is whatever that call left. A height delta
    // of 0 on anchors spanning 0 to 1 makes the bar exactly as tall as the template.
    scrollbarRect->set_sizeDelta(Vector2{scrollbarRect->sizeDelta().x, 0});

    Ref<RichTextUI> itemText = AddRichLabel(itemLabel);
    ApplyTextDefaults(itemText.Get());
    itemText->set_alignment(kMiddleLeft);
    Ref<NuvroEngine::UI::Image> backgroundImage = itemBackground->AddComponent<NuvroEngine::UI::Image>();
    backgroundImage->set_color(kRichItemBackgroundColor);
    Ref<NuvroEngine::UI::Image> checkImage = itemCheck->AddComponent<NuvroEngine::UI::Image>();
    checkImage->set_sprite(resources.checkSprite);
    Ref<NuvroEngine::UI::Toggle> toggle = item->AddComponent<NuvroEngine::UI::Toggle>();
    // The background takes the toggle's transitions and the checkmark shows its state. The
    // checkmark is assigned before set_isOn, so it is in place when the toggle is switched on.
    toggle->set_targetGraphic(Ref<NuvroEngine::UI::Graphic>(backgroundImage.Get()));
    toggle->m_Graphic = Ref<NuvroEngine::UI::Graphic>(checkImage.Get());
    toggle->set_isOn(true);

    Blocks::AddSlicedImage(templateObject, resources.standard);
    Ref<NuvroEngine::UI::ScrollRect> scrollView = templateObject->AddComponent<NuvroEngine::UI::ScrollRect>();
    scrollView->set_content(Ref<NuvroEngine::RectTransform>(Blocks::RectOf(content)));
    scrollView->set_viewport(Ref<NuvroEngine::RectTransform>(Blocks::RectOf(viewport)));
    scrollView->m_Horizontal = false;
    scrollView->set_movementType(NuvroEngine::UI::MovementMode::Clamped);
    scrollView->set_verticalScrollbar(scrollbar);
    // The bar hides when the content fits, and the viewport then takes over its space.
    scrollView->m_VerticalScrollbarVisibility = NuvroEngine::UI::ScrollbarMode::AutoHideAndExpand;
    scrollView->m_VerticalScrollbarSpacing = -3;

    // The mask takes its shape from the image added to the same object next; showGraphic false
    // keeps that image from being drawn itself.
    viewport->AddComponent<NuvroEngine::UI::Mask>()->set_showGraphic(false);
    Blocks::AddSlicedImage(viewport, resources.maskSprite);

    Ref<RichTextUI> captionText = AddRichLabel(label);
    ApplyTextDefaults(captionText.Get());
    captionText->set_alignment(kMiddleLeft);
    arrow->AddComponent<NuvroEngine::UI::Image>()->set_sprite(resources.arrowSprite);

    Blocks::AddSlicedImage(root, resources.standard)->set_color(selectableColor);
    Ref<RichDropdown> dropdown = root->AddComponent<RichDropdown>();
    // Looks up the sliced image added to the root just above, so that image has to exist first.
    dropdown->set_targetGraphic(root->GetComponent<NuvroEngine::UI::Graphic>());
    ApplyTransitionDefaults(dropdown.Get());
    dropdown->set_template(Ref<NuvroEngine::RectTransform>(Blocks::RectOf(templateObject)));
    dropdown->set_captionText(Ref<RichTextBase>(captionText.Get()));
    dropdown->set_itemText(Ref<RichTextBase>(itemText.Get()));
    itemText->set_text(System::String::New("Option A"));
    for (const char* option : {"Option A", "Option B", "Option C"})
        dropdown->options()->Add(ScriptRuntime::New<RichDropdownOption>(System::String::New(option)));
    // The options were appended straight to the list, so the caption is brought up to date here;
    // with value 0 it shows "Option A".
    dropdown->RefreshCaption();

    NuvroEngine::RectTransform* labelRect = Blocks::RectOf(label);
    Blocks::Place(labelRect, Vector2{0, 0}, Vector2{1, 1});
    // On the 160 by 30 root the caption is 125 wide (160 - 10 - 25) and 17 high (30 - 6 - 7).
    labelRect->set_offsetMin(Vector2{10, 6});
    labelRect->set_offsetMax(Vector2{-25, -7});
    NuvroEngine::RectTransform* arrowRect = Blocks::RectOf(arrow);
    Blocks::Place(arrowRect, Vector2{1, 0.5f}, Vector2{1, 0.5f});
    arrowRect->set_sizeDelta(Vector2{20, 20});
    // With a centred pivot the 20-wide arrow covers the strip from 5 to 25 units off the right
    // edge, ending where the caption's right inset of 25 begins.
    arrowRect->set_anchoredPosition(Vector2{-15, 0});
    NuvroEngine::RectTransform* templateRect = Blocks::RectOf(templateObject);
    // Anchored to the root's bottom edge with its pivot at the top, the list hangs below the
    // control at the same width. The offset of 2 raises it over the root, so its height of 150
    // runs from 2 above that edge to 148 below.
    Blocks::Place(templateRect, Vector2{0, 0}, Vector2{1, 0});
    templateRect->set_pivot(Vector2{0.5f, 1});
    templateRect->set_anchoredPosition(Vector2{0, 2});
    templateRect->set_sizeDelta(Vector2{0, 150});
    NuvroEngine::RectTransform* viewportRect = Blocks::RectOf(viewport);
    Blocks::Place(viewportRect, Vector2{0, 0}, Vector2{1, 1});
    // 18 narrower than the template; the pivot on the left keeps the left edge in place, so the
    // free strip is on the right, where the scrollbar stands.
    viewportRect->set_sizeDelta(Vector2{-18, 0});
    viewportRect->set_pivot(Vector2{0, 1});
    NuvroEngine::RectTransform* contentRect = Blocks::RectOf(content);
    Blocks::Place(contentRect, Vector2{0, 1}, Vector2{1, 1});
    // Pinned to the viewport's top edge, so a taller content extends downwards.
    contentRect->set_pivot(Vector2{0.5f, 1});
    contentRect->set_anchoredPosition(Vector2{0, 0});
    contentRect->set_sizeDelta(Vector2{0, 28});
    NuvroEngine::RectTransform* itemRect = Blocks::RectOf(item);
    Blocks::Place(itemRect, Vector2{0, 0.5f}, Vector2{1, 0.5f});
    // The item is 20 high in a content of 28, centred, which leaves 4 above and 4 below.
    itemRect->set_sizeDelta(Vector2{0, 20});
    Blocks::Stretch(Blocks::RectOf(itemBackground));
    NuvroEngine::RectTransform* checkRect = Blocks::RectOf(itemCheck);
    Blocks::Place(checkRect, Vector2{0, 0.5f}, Vector2{0, 0.5f});
    checkRect->set_sizeDelta(Vector2{20, 20});
    // Centred 10 from the left edge, the checkmark covers 0 to 20, and the item label's left inset
    // of 20 starts right after it.
    checkRect->set_anchoredPosition(Vector2{10, 0});
    NuvroEngine::RectTransform* itemLabelRect = Blocks::RectOf(itemLabel);
    Blocks::Place(itemLabelRect, Vector2{0, 0}, Vector2{1, 1});
    itemLabelRect->set_offsetMin(Vector2{20, 1});
    itemLabelRect->set_offsetMax(Vector2{-10, -2});

    // Done last, so the components below were all added while the template was active. The
    // inactive object remains as the pattern for the list.
    templateObject->SetActive(false);
    return root;
}
} // namespace RichText

// Pairs each script field name with the member that holds it, so a renamed or added sprite has to
// be changed both here and in the struct.
NUVRO_SCRIPT_STRUCT(RichText::RichDefaultControls::Resources, "Nuvro.RichText.dll", "RichText", "RichDefaultControls/Resources")
{
    using T = RichText::RichDefaultControls::Resources;
    c.Field("standard", &T::standard);
    c.Field("trackSprite", &T::trackSprite);
    c.Field("fieldSprite", &T::fieldSprite);
    c.Field("spareSprite", &T::spareSprite);
    c.Field("checkSprite", &T::checkSprite);
    c.Field("arrowSprite", &T::arrowSprite);
    c.Field("maskSprite", &T::maskSprite);
}

// Only the five builders are exposed to scripts; the two Apply helpers can be called from C++
// alone.
NUVRO_SCRIPT_CLASS(RichText::RichDefaultControls, ScriptRuntime::Object, "Nuvro.RichText.dll", "RichText", "RichDefaultControls")
{
    c.Method("BuildButton", &RichText::RichDefaultControls::BuildButton);
    c.Method("BuildText", &RichText::RichDefaultControls::BuildText);
    c.Method("BuildInputField", &RichText::RichDefaultControls::BuildInputField);
    c.Method("BuildScrollbar", &RichText::RichDefaultControls::BuildScrollbar);
    c.Method("BuildDropdown", &RichText::RichDefaultControls::BuildDropdown);
}
