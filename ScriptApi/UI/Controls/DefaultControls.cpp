#include "ScriptApi/UI/Controls/DefaultControls.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/UI/Controls/Button.h"
#include "ScriptApi/UI/Controls/DefaultControlBlocks.h"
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

void SetDefaultTextValues(Text* text)
{
    text->set_color(kTextColor);
    text->AssignDefaultFont();
}
} // namespace

Ref<NuvroEngine::GameObject> DefaultControls::CreatePanel(Resources resources)
{
    Ref<NuvroEngine::GameObject> panel = DefaultControlBlocks::NewRoot("Panel", kThickSize);
    NuvroEngine::RectTransform* rect = DefaultControlBlocks::RectOf(panel);
    rect->set_anchorMin(Vector2{0, 0});
    rect->set_anchorMax(Vector2{1, 1});
    rect->set_anchoredPosition(Vector2{0, 0});
    rect->set_sizeDelta(Vector2{0, 0});
    DefaultControlBlocks::AddSlicedImage(panel, resources.background)->set_color(kPanelColor);
    return panel;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateButton(Resources resources)
{
    Ref<NuvroEngine::GameObject> button = DefaultControlBlocks::NewRoot("Button", kThickSize);
    Ref<NuvroEngine::GameObject> label = DefaultControlBlocks::NewChild("Text", button);
    DefaultControlBlocks::AddSlicedImage(button, resources.standard)->set_color(kSelectableColor);
    button->AddComponent<Button>();
    Ref<Text> text = label->AddComponent<Text>();
    text->set_text(System::String::New("Button"));
    text->set_alignment(NuvroEngine::TextAnchor::MiddleCenter);
    SetDefaultTextValues(text.Get());
    DefaultControlBlocks::Stretch(DefaultControlBlocks::RectOf(label));
    return button;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateText(Resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Text", kThickSize);
    Ref<Text> text = root->AddComponent<Text>();
    text->set_text(System::String::New("A line of text"));
    SetDefaultTextValues(text.Get());
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateImage(Resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Image", kImageSize);
    root->AddComponent<Image>();
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateRawImage(Resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("RawImage", kImageSize);
    root->AddComponent<RawImage>();
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateSlider(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Slider", kThinSize);
    Ref<NuvroEngine::GameObject> background = DefaultControlBlocks::NewChild("Background", root);
    Ref<NuvroEngine::GameObject> fillArea = DefaultControlBlocks::NewChild("Fill Area", root);
    Ref<NuvroEngine::GameObject> fill = DefaultControlBlocks::NewChild("Fill", fillArea);
    Ref<NuvroEngine::GameObject> handleArea = DefaultControlBlocks::NewChild("Handle Slide Area", root);
    Ref<NuvroEngine::GameObject> handle = DefaultControlBlocks::NewChild("Handle", handleArea);

    DefaultControlBlocks::AddSlicedImage(background, resources.background);
    DefaultControlBlocks::Place(DefaultControlBlocks::RectOf(background), Vector2{0, 0.25f}, Vector2{1, 0.75f});
    DefaultControlBlocks::RectOf(background)->set_sizeDelta(Vector2{0, 0});

    DefaultControlBlocks::Place(DefaultControlBlocks::RectOf(fillArea), Vector2{0, 0.25f}, Vector2{1, 0.75f});
    DefaultControlBlocks::RectOf(fillArea)->set_anchoredPosition(Vector2{-5, 0});
    DefaultControlBlocks::RectOf(fillArea)->set_sizeDelta(Vector2{-20, 0});

    DefaultControlBlocks::AddSlicedImage(fill, resources.standard);
    DefaultControlBlocks::RectOf(fill)->set_sizeDelta(Vector2{10, 0});

    DefaultControlBlocks::RectOf(handleArea)->set_sizeDelta(Vector2{-20, 0});
    DefaultControlBlocks::Place(DefaultControlBlocks::RectOf(handleArea), Vector2{0, 0}, Vector2{1, 1});

    Ref<Image> handleImage = handle->AddComponent<Image>();
    handleImage->set_sprite(resources.knob);
    DefaultControlBlocks::RectOf(handle)->set_sizeDelta(Vector2{20, 0});

    Ref<Slider> slider = root->AddComponent<Slider>();
    slider->set_fillRect(Ref<NuvroEngine::RectTransform>(DefaultControlBlocks::RectOf(fill)));
    slider->set_handleRect(Ref<NuvroEngine::RectTransform>(DefaultControlBlocks::RectOf(handle)));
    slider->set_targetGraphic(Ref<Graphic>(handleImage.Get()));
    slider->SetDirection(ScrollbarDirection::LeftToRight, true);
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateScrollbar(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Scrollbar", kThinSize);
    Ref<NuvroEngine::GameObject> slidingArea = DefaultControlBlocks::NewChild("Sliding Area", root);
    Ref<NuvroEngine::GameObject> handle = DefaultControlBlocks::NewChild("Handle", slidingArea);

    DefaultControlBlocks::AddSlicedImage(root, resources.background)->set_color(kSelectableColor);
    Ref<Image> handleImage = DefaultControlBlocks::AddSlicedImage(handle, resources.standard);
    handleImage->set_color(kSelectableColor);
    DefaultControlBlocks::RectOf(slidingArea)->set_sizeDelta(Vector2{-20, -20});
    DefaultControlBlocks::Place(DefaultControlBlocks::RectOf(slidingArea), Vector2{0, 0}, Vector2{1, 1});
    DefaultControlBlocks::RectOf(handle)->set_sizeDelta(Vector2{20, 20});

    Ref<Scrollbar> scrollbar = root->AddComponent<Scrollbar>();
    scrollbar->set_handleRect(Ref<NuvroEngine::RectTransform>(DefaultControlBlocks::RectOf(handle)));
    scrollbar->set_targetGraphic(Ref<Graphic>(handleImage.Get()));
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateToggle(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Toggle", kThinSize);
    Ref<NuvroEngine::GameObject> background = DefaultControlBlocks::NewChild("Background", root);
    Ref<NuvroEngine::GameObject> checkmark = DefaultControlBlocks::NewChild("Checkmark", background);
    Ref<NuvroEngine::GameObject> label = DefaultControlBlocks::NewChild("Label", root);

    Ref<Toggle> toggle = root->AddComponent<Toggle>();
    toggle->set_isOn(true);
    Ref<Image> backgroundImage = DefaultControlBlocks::AddSlicedImage(background, resources.standard);
    backgroundImage->set_color(kSelectableColor);
    Ref<Image> checkmarkImage = checkmark->AddComponent<Image>();
    checkmarkImage->set_sprite(resources.checkmark);
    Ref<Text> text = label->AddComponent<Text>();
    text->set_text(System::String::New("Toggle"));
    SetDefaultTextValues(text.Get());
    toggle->m_Graphic = Ref<Graphic>(checkmarkImage.Get());
    toggle->set_targetGraphic(Ref<Graphic>(backgroundImage.Get()));

    NuvroEngine::RectTransform* backgroundRect = DefaultControlBlocks::RectOf(background);
    DefaultControlBlocks::Place(backgroundRect, Vector2{0, 1}, Vector2{0, 1});
    backgroundRect->set_anchoredPosition(Vector2{10, -10});
    backgroundRect->set_sizeDelta(Vector2{20, 20});
    NuvroEngine::RectTransform* checkmarkRect = DefaultControlBlocks::RectOf(checkmark);
    DefaultControlBlocks::Place(checkmarkRect, Vector2{0.5f, 0.5f}, Vector2{0.5f, 0.5f});
    checkmarkRect->set_anchoredPosition(Vector2{0, 0});
    checkmarkRect->set_sizeDelta(Vector2{20, 20});
    NuvroEngine::RectTransform* labelRect = DefaultControlBlocks::RectOf(label);
    DefaultControlBlocks::Place(labelRect, Vector2{0, 0}, Vector2{1, 1});
    labelRect->set_offsetMin(Vector2{23, 1});
    labelRect->set_offsetMax(Vector2{-5, -2});
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateInputField(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("InputField", kThickSize);
    Ref<NuvroEngine::GameObject> placeholder = DefaultControlBlocks::NewChild("Placeholder", root);
    Ref<NuvroEngine::GameObject> textObject = DefaultControlBlocks::NewChild("Text", root);

    DefaultControlBlocks::AddSlicedImage(root, resources.inputField)->set_color(kSelectableColor);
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
        NuvroEngine::RectTransform* rect = DefaultControlBlocks::RectOf(child);
        DefaultControlBlocks::Stretch(rect);
        rect->set_offsetMin(Vector2{10, 6});
        rect->set_offsetMax(Vector2{-10, -7});
    }
    field->set_textComponent(text);
    field->set_placeholder(Ref<Graphic>(hint.Get()));
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateDropdown(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Dropdown", kThickSize);
    Ref<NuvroEngine::GameObject> label = DefaultControlBlocks::NewChild("Label", root);
    Ref<NuvroEngine::GameObject> arrow = DefaultControlBlocks::NewChild("Arrow", root);
    Ref<NuvroEngine::GameObject> templateObject = DefaultControlBlocks::NewChild("Template", root);
    Ref<NuvroEngine::GameObject> viewport = DefaultControlBlocks::NewChild("Viewport", templateObject);
    Ref<NuvroEngine::GameObject> content = DefaultControlBlocks::NewChild("Content", viewport);
    Ref<NuvroEngine::GameObject> item = DefaultControlBlocks::NewChild("Item", content);
    Ref<NuvroEngine::GameObject> itemBackground = DefaultControlBlocks::NewChild("Item Background", item);
    Ref<NuvroEngine::GameObject> itemCheckmark = DefaultControlBlocks::NewChild("Item Checkmark", item);
    Ref<NuvroEngine::GameObject> itemLabel = DefaultControlBlocks::NewChild("Item Label", item);

    Ref<NuvroEngine::GameObject> scrollbarObject = CreateScrollbar(resources);
    scrollbarObject->set_name(System::String::New("Scrollbar"));
    DefaultControlBlocks::AttachToParent(scrollbarObject, templateObject);
    Ref<Scrollbar> scrollbar = scrollbarObject->GetComponent<Scrollbar>();
    scrollbar->SetDirection(ScrollbarDirection::BottomToTop, true);
    NuvroEngine::RectTransform* scrollbarRect = DefaultControlBlocks::RectOf(scrollbarObject);
    DefaultControlBlocks::Place(scrollbarRect, Vector2{1, 0}, Vector2{1, 1});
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

    DefaultControlBlocks::AddSlicedImage(templateObject, resources.standard);
    Ref<ScrollRect> scrollRect = templateObject->AddComponent<ScrollRect>();
    scrollRect->set_content(Ref<NuvroEngine::RectTransform>(DefaultControlBlocks::RectOf(content)));
    scrollRect->set_viewport(Ref<NuvroEngine::RectTransform>(DefaultControlBlocks::RectOf(viewport)));
    scrollRect->m_Horizontal = false;
    scrollRect->set_movementType(MovementMode::Clamped);
    scrollRect->set_verticalScrollbar(scrollbar);
    scrollRect->m_VerticalScrollbarVisibility = ScrollbarMode::AutoHideAndExpand;
    scrollRect->m_VerticalScrollbarSpacing = -3;

    viewport->AddComponent<Mask>()->set_showGraphic(false);
    DefaultControlBlocks::AddSlicedImage(viewport, resources.mask);

    Ref<Text> labelText = label->AddComponent<Text>();
    SetDefaultTextValues(labelText.Get());
    labelText->set_alignment(NuvroEngine::TextAnchor::MiddleLeft);
    arrow->AddComponent<Image>()->set_sprite(resources.dropdown);

    DefaultControlBlocks::AddSlicedImage(root, resources.standard)->set_color(kSelectableColor);
    Ref<Dropdown> dropdown = root->AddComponent<Dropdown>();
    dropdown->set_targetGraphic(root->GetComponent<Graphic>());
    dropdown->set_template(Ref<NuvroEngine::RectTransform>(DefaultControlBlocks::RectOf(templateObject)));
    dropdown->set_captionText(labelText);
    dropdown->set_itemText(itemLabelText);
    itemLabelText->set_text(System::String::New("First"));
    for (const char* option : {"First", "Second", "Third"})
        dropdown->options()->Add(ScriptRuntime::New<Dropdown::OptionData>(System::String::New(option)));
    dropdown->RefreshShownValue();

    NuvroEngine::RectTransform* labelRect = DefaultControlBlocks::RectOf(label);
    DefaultControlBlocks::Place(labelRect, Vector2{0, 0}, Vector2{1, 1});
    labelRect->set_offsetMin(Vector2{10, 6});
    labelRect->set_offsetMax(Vector2{-25, -7});
    NuvroEngine::RectTransform* arrowRect = DefaultControlBlocks::RectOf(arrow);
    DefaultControlBlocks::Place(arrowRect, Vector2{1, 0.5f}, Vector2{1, 0.5f});
    arrowRect->set_sizeDelta(Vector2{20, 20});
    arrowRect->set_anchoredPosition(Vector2{-15, 0});
    NuvroEngine::RectTransform* templateRect = DefaultControlBlocks::RectOf(templateObject);
    DefaultControlBlocks::Place(templateRect, Vector2{0, 0}, Vector2{1, 0});
    templateRect->set_pivot(Vector2{0.5f, 1});
    templateRect->set_anchoredPosition(Vector2{0, 2});
    templateRect->set_sizeDelta(Vector2{0, 150});
    NuvroEngine::RectTransform* viewportRect = DefaultControlBlocks::RectOf(viewport);
    DefaultControlBlocks::Place(viewportRect, Vector2{0, 0}, Vector2{1, 1});
    viewportRect->set_sizeDelta(Vector2{-18, 0});
    viewportRect->set_pivot(Vector2{0, 1});
    NuvroEngine::RectTransform* contentRect = DefaultControlBlocks::RectOf(content);
    DefaultControlBlocks::Place(contentRect, Vector2{0, 1}, Vector2{1, 1});
    contentRect->set_pivot(Vector2{0.5f, 1});
    contentRect->set_anchoredPosition(Vector2{0, 0});
    contentRect->set_sizeDelta(Vector2{0, 28});
    NuvroEngine::RectTransform* itemRect = DefaultControlBlocks::RectOf(item);
    DefaultControlBlocks::Place(itemRect, Vector2{0, 0.5f}, Vector2{1, 0.5f});
    itemRect->set_sizeDelta(Vector2{0, 20});
    DefaultControlBlocks::Stretch(DefaultControlBlocks::RectOf(itemBackground));
    NuvroEngine::RectTransform* checkmarkRect = DefaultControlBlocks::RectOf(itemCheckmark);
    DefaultControlBlocks::Place(checkmarkRect, Vector2{0, 0.5f}, Vector2{0, 0.5f});
    checkmarkRect->set_sizeDelta(Vector2{20, 20});
    checkmarkRect->set_anchoredPosition(Vector2{10, 0});
    NuvroEngine::RectTransform* itemLabelRect = DefaultControlBlocks::RectOf(itemLabel);
    DefaultControlBlocks::Place(itemLabelRect, Vector2{0, 0}, Vector2{1, 1});
    itemLabelRect->set_offsetMin(Vector2{20, 1});
    itemLabelRect->set_offsetMax(Vector2{-10, -2});

    templateObject->SetActive(false);
    return root;
}

Ref<NuvroEngine::GameObject> DefaultControls::CreateScrollView(Resources resources)
{
    Ref<NuvroEngine::GameObject> root = DefaultControlBlocks::NewRoot("Scroll View", Vector2{200, 200});
    Ref<NuvroEngine::GameObject> viewport = DefaultControlBlocks::NewChild("Viewport", root);
    Ref<NuvroEngine::GameObject> content = DefaultControlBlocks::NewChild("Content", viewport);

    Ref<NuvroEngine::GameObject> horizontal = CreateScrollbar(resources);
    horizontal->set_name(System::String::New("Scrollbar Horizontal"));
    DefaultControlBlocks::AttachToParent(horizontal, root);
    NuvroEngine::RectTransform* horizontalRect = DefaultControlBlocks::RectOf(horizontal);
    DefaultControlBlocks::Place(horizontalRect, Vector2{0, 0}, Vector2{1, 0});
    horizontalRect->set_pivot(Vector2{0, 0});
    horizontalRect->set_sizeDelta(Vector2{0, horizontalRect->sizeDelta().y});

    Ref<NuvroEngine::GameObject> vertical = CreateScrollbar(resources);
    vertical->set_name(System::String::New("Scrollbar Vertical"));
    DefaultControlBlocks::AttachToParent(vertical, root);
    vertical->GetComponent<Scrollbar>()->SetDirection(ScrollbarDirection::BottomToTop, true);
    NuvroEngine::RectTransform* verticalRect = DefaultControlBlocks::RectOf(vertical);
    DefaultControlBlocks::Place(verticalRect, Vector2{1, 0}, Vector2{1, 1});
    verticalRect->set_pivot(Vector2{1, 1});
    verticalRect->set_sizeDelta(Vector2{verticalRect->sizeDelta().x, 0});

    NuvroEngine::RectTransform* viewportRect = DefaultControlBlocks::RectOf(viewport);
    DefaultControlBlocks::Stretch(viewportRect);
    viewportRect->set_pivot(Vector2{0, 1});
    NuvroEngine::RectTransform* contentRect = DefaultControlBlocks::RectOf(content);
    DefaultControlBlocks::Place(contentRect, Vector2{0, 1}, Vector2{1, 1});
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

    DefaultControlBlocks::AddSlicedImage(root, resources.background)->set_color(kPanelColor);
    viewport->AddComponent<Mask>()->set_showGraphic(false);
    DefaultControlBlocks::AddSlicedImage(viewport, resources.mask);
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
