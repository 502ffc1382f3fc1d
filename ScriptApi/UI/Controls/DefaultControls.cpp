#include "ScriptApi/UI/Controls/DefaultControls.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/Controls/Dropdown.h"
#include "ScriptApi/UI/Controls/InputField.h"
#include "ScriptApi/UI/Controls/ScrollRect.h"
#include "ScriptApi/UI/Controls/Scrollbar.h"
#include "ScriptApi/UI/Controls/Slider.h"
#include "ScriptApi/UI/Controls/Toggle.h"
#include "ScriptApi/UI/Image.h"
#include "ScriptApi/UI/Mask.h"
#include "ScriptApi/UI/RawImage.h"
#include "ScriptApi/UI/Text.h"

namespace NuvroEngine::UI
{
namespace
{
using NuvroEngine::Color;
using NuvroEngine::Vector2;

constexpr Vector2 kThickSize{160, 30};
constexpr Vector2 kThinSize{160, 20};
constexpr Vector2 kImageSize{100, 100};
constexpr Color kSelectableColor{1, 1, 1, 1};
constexpr Color kPanelColor{1, 1, 1, 0.392f};
constexpr Color kTextColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1};
constexpr Color kItemBackgroundColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1};

NuvroEngine::RectTransform* RectOf(const Ref<NuvroEngine::GameObject>& gameObject)
{
    return static_cast<NuvroEngine::RectTransform*>(gameObject->transform().Get());
}

Ref<NuvroEngine::GameObject> CreateUIElementRoot(const char* name, Vector2 size)
{
    Ref<NuvroEngine::GameObject> root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    root->AddComponent<NuvroEngine::RectTransform>();
    RectOf(root)->set_sizeDelta(size);
    return root;
}

void SetLayerRecursively(NuvroEngine::GameObject* gameObject, int32_t layer)
{
    gameObject->set_layer(layer);
    Ref<NuvroEngine::Transform> transform = gameObject->transform();
    for (int32_t i = 0; i < transform->childCount(); ++i)
        SetLayerRecursively(transform->GetChild(i)->gameObject().Get(), layer);
}

void SetParentAndAlign(const Ref<NuvroEngine::GameObject>& child, const Ref<NuvroEngine::GameObject>& parent)
{
    if (parent == nullptr)
        return;
    child->transform()->SetParent(parent->transform(), false);
    SetLayerRecursively(child.Get(), parent->layer());
}

Ref<NuvroEngine::GameObject> CreateUIObject(const char* name, const Ref<NuvroEngine::GameObject>& parent)
{
    Ref<NuvroEngine::GameObject> created = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
    created->AddComponent<NuvroEngine::RectTransform>();
    SetParentAndAlign(created, parent);
    return created;
}

void SetDefaultTextValues(Text* text)
{
    text->set_color(kTextColor);
    text->AssignDefaultFont();
}

Ref<Image> AddSlicedImage(const Ref<NuvroEngine::GameObject>& gameObject, const Ref<NuvroEngine::Sprite>& sprite)
{
    Ref<Image> image = gameObject->AddComponent<Image>();
    image->set_sprite(sprite);
    image->set_type(Image::Type::Sliced);
    return image;
}

void Stretch(NuvroEngine::RectTransform* rect)
{
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_sizeDelta(Vector2{0, 0});
}

void Place(NuvroEngine::RectTransform* rect, Vector2 anchorMin, Vector2 anchorMax)
{
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}
} // namespace

Ref<NuvroEngine::GameObject> DefaultControls::CreatePanel(Resources resources)
{
    Ref<NuvroEngine::GameObject> panel = CreateUIElementRoot("Panel", kThickSize);
    NuvroEngine::RectTransform* rect = RectOf(panel);
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_anchoredPosition(Vector2{0, 0});
    rect->set_sizeDelta(Vector2{0, 0});
    AddSlicedImage(panel, resources.background)->set_color(kPanelColor);
    return panel;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateButton(Resources resources)
{
    Ref<NuvroEngine::GameObject> button = CreateUIElementRoot("Button", kThickSize);
    Ref<NuvroEngine::GameObject> label = CreateUIObject("Text", button);
    AddSlicedImage(button, resources.standard)->set_color(kSelectableColor);
    button->AddComponent<Button>();
    Ref<Text> text = label->AddComponent<Text>();
    text->set_text(System::String::New("Button"));
    text->set_alignment(NuvroEngine::TextAnchor::MiddleCenter);
    SetDefaultTextValues(text.Get());
    Stretch(RectOf(label));
    return button;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateText(Resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Text", kThickSize);
    Ref<Text> text = root->AddComponent<Text>();
    text->set_text(System::String::New("A line of text"));
    SetDefaultTextValues(text.Get());
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateImage(Resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Image", kImageSize);
    root->AddComponent<Image>();
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateRawImage(Resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("RawImage", kImageSize);
    root->AddComponent<RawImage>();
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateSlider(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Slider", kThinSize);
    Ref<NuvroEngine::GameObject> background = CreateUIObject("Background", root);
    Ref<NuvroEngine::GameObject> fillArea = CreateUIObject("Fill Area", root);
    Ref<NuvroEngine::GameObject> fill = CreateUIObject("Fill", fillArea);
    Ref<NuvroEngine::GameObject> handleArea = CreateUIObject("Handle Slide Area", root);
    Ref<NuvroEngine::GameObject> handle = CreateUIObject("Handle", handleArea);

    AddSlicedImage(background, resources.background);
    Place(RectOf(background), Vector2{0, 0.25f}, Vector2{1, 0.75f});
    RectOf(background)->set_sizeDelta(Vector2{0, 0});

    Place(RectOf(fillArea), Vector2{0, 0.25f}, Vector2{1, 0.75f});
    RectOf(fillArea)->set_anchoredPosition(Vector2{-5, 0});
    RectOf(fillArea)->set_sizeDelta(Vector2{-20, 0});

    AddSlicedImage(fill, resources.standard);
    RectOf(fill)->set_sizeDelta(Vector2{10, 0});

    RectOf(handleArea)->set_sizeDelta(Vector2{-20, 0});
    Place(RectOf(handleArea), Vector2{0, 0}, Vector2{1, 1});

    Ref<Image> handleImage = handle->AddComponent<Image>();
    handleImage->set_sprite(resources.knob);
    RectOf(handle)->set_sizeDelta(Vector2{20, 0});

    Ref<Slider> slider = root->AddComponent<Slider>();
    slider->set_fillRect(Ref<NuvroEngine::RectTransform>(RectOf(fill)));
    slider->set_handleRect(Ref<NuvroEngine::RectTransform>(RectOf(handle)));
    slider->set_targetGraphic(Ref<Graphic>(handleImage.Get()));
    slider->SetDirection(ScrollbarDirection::LeftToRight, true);
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateScrollbar(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Scrollbar", kThinSize);
    Ref<NuvroEngine::GameObject> slidingArea = CreateUIObject("Sliding Area", root);
    Ref<NuvroEngine::GameObject> handle = CreateUIObject("Handle", slidingArea);

    AddSlicedImage(root, resources.background)->set_color(kSelectableColor);
    Ref<Image> handleImage = AddSlicedImage(handle, resources.standard);
    handleImage->set_color(kSelectableColor);
    RectOf(slidingArea)->set_sizeDelta(Vector2{-20, -20});
    Place(RectOf(slidingArea), Vector2{0, 0}, Vector2{1, 1});
    RectOf(handle)->set_sizeDelta(Vector2{20, 20});

    Ref<Scrollbar> scrollbar = root->AddComponent<Scrollbar>();
    scrollbar->set_handleRect(Ref<NuvroEngine::RectTransform>(RectOf(handle)));
    scrollbar->set_targetGraphic(Ref<Graphic>(handleImage.Get()));
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateToggle(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Toggle", kThinSize);
    Ref<NuvroEngine::GameObject> background = CreateUIObject("Background", root);
    Ref<NuvroEngine::GameObject> checkmark = CreateUIObject("Checkmark", background);
    Ref<NuvroEngine::GameObject> label = CreateUIObject("Label", root);

    Ref<Toggle> toggle = root->AddComponent<Toggle>();
    toggle->set_isOn(true);
    Ref<Image> backgroundImage = AddSlicedImage(background, resources.standard);
    backgroundImage->set_color(kSelectableColor);
    Ref<Image> checkmarkImage = checkmark->AddComponent<Image>();
    checkmarkImage->set_sprite(resources.checkmark);
    Ref<Text> text = label->AddComponent<Text>();
    text->set_text(System::String::New("Toggle"));
    SetDefaultTextValues(text.Get());
    toggle->m_Graphic = Ref<Graphic>(checkmarkImage.Get());
    toggle->set_targetGraphic(Ref<Graphic>(backgroundImage.Get()));

    NuvroEngine::RectTransform* backgroundRect = RectOf(background);
    Place(backgroundRect, Vector2{0, 1}, Vector2{0, 1});
    backgroundRect->set_anchoredPosition(Vector2{10, -10});
    backgroundRect->set_sizeDelta(Vector2{20, 20});
    NuvroEngine::RectTransform* checkmarkRect = RectOf(checkmark);
    Place(checkmarkRect, Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
    checkmarkRect->set_anchoredPosition(Vector2{0, 0});
    checkmarkRect->set_sizeDelta(Vector2{20, 20});
    NuvroEngine::RectTransform* labelRect = RectOf(label);
    Place(labelRect, Vector2{0, 0}, Vector2{1, 1});
    labelRect->set_offsetMin(Vector2{23, 1});
    labelRect->set_offsetMax(Vector2{-5, -2});
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateInputField(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("InputField", kThickSize);
    Ref<NuvroEngine::GameObject> placeholder = CreateUIObject("Placeholder", root);
    Ref<NuvroEngine::GameObject> textObject = CreateUIObject("Text", root);

    AddSlicedImage(root, resources.inputField)->set_color(kSelectableColor);
    Ref<InputField> field = root->AddComponent<InputField>();

    Ref<Text> text = textObject->AddComponent<Text>();
    text->set_text(System::String::Empty());
    text->set_richText(false);
    SetDefaultTextValues(text.Get());

    Ref<Text> hint = placeholder->AddComponent<Text>();
    hint->set_text(System::String::New("Type here..."));
    hint->set_fontStyle(NuvroEngine::FontStyle::Italic);
    // The hint draws in the text's colour at half its alpha.
    Color hintColor = text->color();
    hintColor.a *= 0.5f;
    hint->set_color(hintColor);

    for (const Ref<NuvroEngine::GameObject>& child : {textObject, placeholder})
    {
        NuvroEngine::RectTransform* rect = RectOf(child);
        Stretch(rect);
        rect->set_offsetMin(Vector2{10, 6});
        rect->set_offsetMax(Vector2{-10, -7});
    }
    field->set_textComponent(text);
    field->set_placeholder(Ref<Graphic>(hint.Get()));
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateDropdown(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Dropdown", kThickSize);
    Ref<NuvroEngine::GameObject> label = CreateUIObject("Label", root);
    Ref<NuvroEngine::GameObject> arrow = CreateUIObject("Arrow", root);
    Ref<NuvroEngine::GameObject> templateObject = CreateUIObject("Template", root);
    Ref<NuvroEngine::GameObject> viewport = CreateUIObject("Viewport", templateObject);
    Ref<NuvroEngine::GameObject> content = CreateUIObject("Content", viewport);
    Ref<NuvroEngine::GameObject> item = CreateUIObject("Item", content);
    Ref<NuvroEngine::GameObject> itemBackground = CreateUIObject("Item Background", item);
    Ref<NuvroEngine::GameObject> itemCheckmark = CreateUIObject("Item Checkmark", item);
    Ref<NuvroEngine::GameObject> itemLabel = CreateUIObject("Item Label", item);

    Ref<NuvroEngine::GameObject> scrollbarObject = CreateScrollbar(resources);
    scrollbarObject->set_name(System::String::New("Scrollbar"));
    SetParentAndAlign(scrollbarObject, templateObject);
    Ref<Scrollbar> scrollbar = scrollbarObject->GetComponent<Scrollbar>();
    scrollbar->SetDirection(ScrollbarDirection::BottomToTop, true);
    NuvroEngine::RectTransform* scrollbarRect = RectOf(scrollbarObject);
    Place(scrollbarRect, Vector2{1, 0}, Vector2{1, 1});
    scrollbarRect->set_pivot(Vector2{1, 1});
    scrollbarRect->set_sizeDelta(Vector2{scrollbarRect->sizeDelta().x, 0});

    Ref<Text> itemLabelText = itemLabel->AddComponent<Text>();
    SetDefaultTextValues(itemLabelText.Get());
    itemLabelText->set_alignment(NuvroEngine::TextAnchor::MiddleLeft);
    Ref<Image> itemBackgroundImage = itemBackground->AddComponent<Image>();
    itemBackgroundImage->set_color(kItemBackgroundColor);
    Ref<Image> itemCheckmarkImage = itemCheckmark->AddComponent<Image>();
    itemCheckmarkImage->set_sprite(resources.checkmark);
    Ref<Toggle> itemToggle = item->AddComponent<Toggle>();
    itemToggle->set_targetGraphic(Ref<Graphic>(itemBackgroundImage.Get()));
    itemToggle->m_Graphic = Ref<Graphic>(itemCheckmarkImage.Get());
    itemToggle->set_isOn(true);

    AddSlicedImage(templateObject, resources.standard);
    Ref<ScrollRect> scrollRect = templateObject->AddComponent<ScrollRect>();
    scrollRect->set_content(Ref<NuvroEngine::RectTransform>(RectOf(content)));
    scrollRect->set_viewport(Ref<NuvroEngine::RectTransform>(RectOf(viewport)));
    scrollRect->m_Horizontal = false;
    scrollRect->set_movementType(MovementMode::Clamped);
    scrollRect->set_verticalScrollbar(scrollbar);
    scrollRect->m_VerticalScrollbarVisibility = ScrollbarMode::AutoHideAndExpand;
    scrollRect->m_VerticalScrollbarSpacing = -3;

    viewport->AddComponent<Mask>()->set_showGraphic(false);
    AddSlicedImage(viewport, resources.mask);

    Ref<Text> labelText = label->AddComponent<Text>();
    SetDefaultTextValues(labelText.Get());
    labelText->set_alignment(NuvroEngine::TextAnchor::MiddleLeft);
    arrow->AddComponent<Image>()->set_sprite(resources.dropdown);

    AddSlicedImage(root, resources.standard)->set_color(kSelectableColor);
    Ref<Dropdown> dropdown = root->AddComponent<Dropdown>();
    dropdown->set_targetGraphic(root->GetComponent<Graphic>());
    dropdown->set_template(Ref<NuvroEngine::RectTransform>(RectOf(templateObject)));
    dropdown->set_captionText(labelText);
    dropdown->set_itemText(itemLabelText);
    itemLabelText->set_text(System::String::New("First"));
    for (const char* option : {"First", "Second", "Third"})
        dropdown->options()->Add(ScriptRuntime::New<Dropdown::OptionData>(System::String::New(option)));
    dropdown->RefreshShownValue();

    NuvroEngine::RectTransform* labelRect = RectOf(label);
    Place(labelRect, Vector2{0, 0}, Vector2{1, 1});
    labelRect->set_offsetMin(Vector2{10, 6});
    labelRect->set_offsetMax(Vector2{-25, -7});
    NuvroEngine::RectTransform* arrowRect = RectOf(arrow);
    Place(arrowRect, Vector2{1, 0.5f}, Vector2{1, 0.5f});
    arrowRect->set_sizeDelta(Vector2{20, 20});
    arrowRect->set_anchoredPosition(Vector2{-15, 0});
    NuvroEngine::RectTransform* templateRect = RectOf(templateObject);
    Place(templateRect, Vector2{0, 0}, Vector2{1, 0});
    templateRect->set_pivot(Vector2{0.5f, 1});
    templateRect->set_anchoredPosition(Vector2{0, 2});
    templateRect->set_sizeDelta(Vector2{0, 150});
    NuvroEngine::RectTransform* viewportRect = RectOf(viewport);
    Place(viewportRect, Vector2{0, 0}, Vector2{1, 1});
    viewportRect->set_sizeDelta(Vector2{-18, 0});
    viewportRect->set_pivot(Vector2{0, 1});
    NuvroEngine::RectTransform* contentRect = RectOf(content);
    Place(contentRect, Vector2{0, 1}, Vector2{1, 1});
    contentRect->set_pivot(Vector2{0.5f, 1});
    contentRect->set_anchoredPosition(Vector2{0, 0});
    contentRect->set_sizeDelta(Vector2{0, 28});
    NuvroEngine::RectTransform* itemRect = RectOf(item);
    Place(itemRect, Vector2{0, 0.5f}, Vector2{1, 0.5f});
    itemRect->set_sizeDelta(Vector2{0, 20});
    Stretch(RectOf(itemBackground));
    NuvroEngine::RectTransform* checkmarkRect = RectOf(itemCheckmark);
    Place(checkmarkRect, Vector2{0, 0.5f}, Vector2{0, 0.5f});
    checkmarkRect->set_sizeDelta(Vector2{20, 20});
    checkmarkRect->set_anchoredPosition(Vector2{10, 0});
    NuvroEngine::RectTransform* itemLabelRect = RectOf(itemLabel);
    Place(itemLabelRect, Vector2{0, 0}, Vector2{1, 1});
    itemLabelRect->set_offsetMin(Vector2{20, 1});
    itemLabelRect->set_offsetMax(Vector2{-10, -2});

    templateObject->SetActive(false);
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateScrollView(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = CreateUIElementRoot("Scroll View", Vector2{200, 200});
    Ref<NuvroEngine::GameObject> viewport = CreateUIObject("Viewport", root);
    Ref<NuvroEngine::GameObject> content = CreateUIObject("Content", viewport);

    Ref<NuvroEngine::GameObject> horizontal = CreateScrollbar(resources);
    horizontal->set_name(System::String::New("Scrollbar Horizontal"));
    SetParentAndAlign(horizontal, root);
    NuvroEngine::RectTransform* horizontalRect = RectOf(horizontal);
    Place(horizontalRect, Vector2{0, 0}, Vector2{1, 0});
    horizontalRect->set_pivot(Vector2{0, 0});
    horizontalRect->set_sizeDelta(Vector2{0, horizontalRect->sizeDelta().y});

    Ref<NuvroEngine::GameObject> vertical = CreateScrollbar(resources);
    vertical->set_name(System::String::New("Scrollbar Vertical"));
    SetParentAndAlign(vertical, root);
    vertical->GetComponent<Scrollbar>()->SetDirection(ScrollbarDirection::BottomToTop, true);
    NuvroEngine::RectTransform* verticalRect = RectOf(vertical);
    Place(verticalRect, Vector2{1, 0}, Vector2{1, 1});
    verticalRect->set_pivot(Vector2{1, 1});
    verticalRect->set_sizeDelta(Vector2{verticalRect->sizeDelta().x, 0});

    NuvroEngine::RectTransform* viewportRect = RectOf(viewport);
    Stretch(viewportRect);
    viewportRect->set_pivot(Vector2{0, 1});
    NuvroEngine::RectTransform* contentRect = RectOf(content);
    Place(contentRect, Vector2{0, 1}, Vector2{1, 1});
    contentRect->set_sizeDelta(Vector2{0, 300});
    contentRect->set_pivot(Vector2{0, 1});

    Ref<ScrollRect> scrollRect = root->AddComponent<ScrollRect>();
    scrollRect->set_content(Ref<NuvroEngine::RectTransform>(contentRect));
    scrollRect->set_viewport(Ref<NuvroEngine::RectTransform>(viewportRect));
    scrollRect->set_horizontalScrollbar(horizontal->GetComponent<Scrollbar>());
    scrollRect->set_verticalScrollbar(vertical->GetComponent<Scrollbar>());
    scrollRect->m_HorizontalScrollbarVisibility = ScrollbarMode::AutoHideAndExpand;
    scrollRect->m_VerticalScrollbarVisibility = ScrollbarMode::AutoHideAndExpand;
    scrollRect->m_HorizontalScrollbarSpacing = -3;
    scrollRect->m_VerticalScrollbarSpacing = -3;

    AddSlicedImage(root, resources.background)->set_color(kPanelColor);
    viewport->AddComponent<Mask>()->set_showGraphic(false);
    AddSlicedImage(viewport, resources.mask);
    return root;
}
} // namespace NuvroEngine::UI

using NuvroEngine::UI::DefaultControls;

NUVRO_SCRIPT_STRUCT(DefaultControls::Resources, "NuvroEngine.UI.dll", "NuvroEngine.UI", "DefaultControls/Resources")
{
    c.Field("standard", &DefaultControls::Resources::standard);
    c.Field("background", &DefaultControls::Resources::background);
    c.Field("inputField", &DefaultControls::Resources::inputField);
    c.Field("knob", &DefaultControls::Resources::knob);
    c.Field("checkmark", &DefaultControls::Resources::checkmark);
    c.Field("dropdown", &DefaultControls::Resources::dropdown);
    c.Field("mask", &DefaultControls::Resources::mask);
}

NUVRO_SCRIPT_CLASS(DefaultControls, ScriptRuntime::Object, "NuvroEngine.UI.dll", "NuvroEngine.UI", "DefaultControls")
{
    c.Method("CreatePanel", &DefaultControls::CreatePanel);
    c.Method("CreateButton", &DefaultControls::CreateButton);
    c.Method("CreateText", &DefaultControls::CreateText);
    c.Method("CreateImage", &DefaultControls::CreateImage);
    c.Method("CreateRawImage", &DefaultControls::CreateRawImage);
    c.Method("CreateSlider", &DefaultControls::CreateSlider);
    c.Method("CreateScrollbar", &DefaultControls::CreateScrollbar);
    c.Method("CreateToggle", &DefaultControls::CreateToggle);
    c.Method("CreateInputField", &DefaultControls::CreateInputField);
    c.Method("CreateDropdown", &DefaultControls::CreateDropdown);
    c.Method("CreateScrollView", &DefaultControls::CreateScrollView);
}
