/*
 * Describes the UI's handler interfaces, enums and classes to the type registry, so that designer
 * data can name the types and set their fields. It is one function run straight through, and has
 * to run before such data is loaded. Interfaces come first, an enum stands before the class that
 * uses it, and a base before its derived classes; new entries should fit that order. The quoted
 * names are what data files contain: a C++ member can be renamed while its string stays, but
 * changing a string means changing the data.
 */
#include "engine/ui/UiTypes.h"

#include "engine/ui/Controls.h"
#include "engine/ui/Material.h"
#include "engine/core/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiAssets.h"
#include "engine/ui/Camera.h"

namespace Engine {

void RegisterUiTypes() {
    // C++ cannot list the interfaces of a class at run time, so each handler interface is made
    // known here and the Implements calls below refer to it. Keep these lines ahead of the
    // classes.
    TypeRegistry::Interface<IPointerDownHandler>("Engine.IPointerDownHandler");
    TypeRegistry::Interface<IPointerUpHandler>("Engine.IPointerUpHandler");
    TypeRegistry::Interface<IPointerClickHandler>("Engine.IPointerClickHandler");
    TypeRegistry::Interface<IInitializePotentialDragHandler>("Engine.IInitializePotentialDragHandler");
    TypeRegistry::Interface<IBeginDragHandler>("Engine.IBeginDragHandler");
    TypeRegistry::Interface<IDragHandler>("Engine.IDragHandler");
    TypeRegistry::Interface<IEndDragHandler>("Engine.IEndDragHandler");
    TypeRegistry::Interface<IPointerEnterHandler>("Engine.IPointerEnterHandler");
    TypeRegistry::Interface<IPointerExitHandler>("Engine.IPointerExitHandler");
    TypeRegistry::Interface<ISelectHandler>("Engine.ISelectHandler");
    TypeRegistry::Interface<IDeselectHandler>("Engine.IDeselectHandler");
    TypeRegistry::Interface<IMoveHandler>("Engine.IMoveHandler");
    TypeRegistry::Interface<ISubmitHandler>("Engine.ISubmitHandler");

    // A texture's size comes from these two fields, as no image is read; when nothing sets them
    // they are 0.
    TypeRegistry::Class<Texture>("Engine.Texture").Base<ScriptableObject>()
        .Field<&Texture::width>("width").Field<&Texture::height>("height");
    // The native size has no field of its own: size() takes it from rect, so a rect of [0, 0, 64,
    // 64] makes a 64 x 64 sprite.
    TypeRegistry::Class<Sprite>("Engine.Sprite").Base<ScriptableObject>()
        .Field<&Sprite::texture>("texture").Field<&Sprite::rect>("rect").Field<&Sprite::pivot>("pivot")
        .Field<&Sprite::pixelsPerUnit>("pixelsPerUnit").Field<&Sprite::border>("border");
    // The order of the list is part of the data: a sprite tag picks by index, so an entry inserted
    // at the front shifts the meaning of all later numbers.
    TypeRegistry::Class<SpriteAsset>("Engine.SpriteAsset").Base<ScriptableObject>()
        .Field<&SpriteAsset::sprites>("sprites");
    // advance and lineHeight are multiples of the font size: with 0.6 and 1.2, size 20 gives 12
    // per character and 24 per line.
    TypeRegistry::Class<Font>("Engine.Font").Base<ScriptableObject>()
        .Field<&Font::familyName>("familyName").Field<&Font::advance>("advance")
        .Field<&Font::lineHeight>("lineHeight").Field<&Font::characters>("characters");

    // The members are bound directly, without their setters, so writing them moves nothing by
    // itself. synced_ and the snapshots are left out on purpose of this scheme: synced_ starts
    // false, and the first Refresh, at the latest the one in Awake, turns the loaded anchored
    // position into a local position.
    TypeRegistry::Class<RectTransform>("Engine.RectTransform").Base<Transform>()
        .Field<&RectTransform::anchorMin_>("anchorMin").Field<&RectTransform::anchorMax_>("anchorMax")
        .Field<&RectTransform::pivot_>("pivot").Field<&RectTransform::sizeDelta_>("sizeDelta")
        .Field<&RectTransform::anchoredPosition_>("anchoredPosition");

    // Each value is paired with its name by hand, so reordering the C++ enum does not disturb the
    // data, while a new enumerator has no name in the registry until it is added here.
    TypeRegistry::Enum<RenderMode>("Engine.RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                                         {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                                                         {"WorldSpace", RenderMode::WorldSpace}});
    TypeRegistry::Class<Canvas>("Engine.Canvas").Base<Behaviour>()
        .Field<&Canvas::renderMode>("renderMode").Field<&Canvas::sortingOrder>("sortingOrder")
        .Field<&Canvas::overrideSorting>("overrideSorting").Field<&Canvas::worldCamera>("worldCamera")
        .Field<&Canvas::planeDistance>("planeDistance");
    using ScaleMode = CanvasScaler::ScaleMode;
    TypeRegistry::Enum<ScaleMode>("Engine.CanvasScaler.ScaleMode",
                                  {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                   {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize},
                                   {"ConstantPhysicalSize", ScaleMode::ConstantPhysicalSize}});
    // The settings are registered whatever uiScaleMode says, so data can hold values for a mode
    // that is not the chosen one.
    TypeRegistry::Class<CanvasScaler>("Engine.CanvasScaler").Base<Behaviour>()
        .Field<&CanvasScaler::uiScaleMode>("uiScaleMode")
        .Field<&CanvasScaler::referenceResolution>("referenceResolution")
        .Field<&CanvasScaler::matchWidthOrHeight>("matchWidthOrHeight")
        .Field<&CanvasScaler::scaleFactor>("scaleFactor");
    TypeRegistry::Class<GraphicRaycaster>("Engine.GraphicRaycaster").Base<Behaviour>()
        .Field<&GraphicRaycaster::ignoreReversedGraphics>("ignoreReversedGraphics");
    TypeRegistry::Class<CanvasGroup>("Engine.CanvasGroup").Base<Behaviour>()
        .Field<&CanvasGroup::alpha>("alpha").Field<&CanvasGroup::interactable>("interactable")
        .Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts")
        .Field<&CanvasGroup::ignoreParentGroups>("ignoreParentGroups");

    // color and raycastTarget are listed once here; Image, RawImage and Label name Graphic as
    // their base instead of repeating them.
    TypeRegistry::Class<Graphic>("Engine.Graphic").Base<Behaviour>()
        .Field<&Graphic::color>("color").Field<&Graphic::raycastTarget>("raycastTarget");
    TypeRegistry::Enum<Image::Type>("Engine.Image.Type", {{"Simple", Image::Type::Simple},
                                                          {"Sliced", Image::Type::Sliced},
                                                          {"Tiled", Image::Type::Tiled},
                                                          {"Filled", Image::Type::Filled}});
    using Fill = Image::FillMethod;
    TypeRegistry::Enum<Fill>("Engine.Image.FillMethod", {{"Horizontal", Fill::Horizontal},
                                                         {"Vertical", Fill::Vertical},
                                                         {"Radial90", Fill::Radial90},
                                                         {"Radial180", Fill::Radial180},
                                                         {"Radial360", Fill::Radial360}});
    // fillAmount is bound to the stored member fillAmount_ and not to an accessor. The trailing
    // underscore is dropped in the data name, as it is for text_, value_ and isOn_ below; such
    // members must be accessible from this function to be bound.
    TypeRegistry::Class<Image>("Engine.Image").Base<Graphic>()
        .Field<&Image::sprite>("sprite").Field<&Image::type>("type").Field<&Image::fillMethod>("fillMethod")
        .Field<&Image::fillAmount_>("fillAmount").Field<&Image::fillOrigin>("fillOrigin")
        .Field<&Image::fillClockwise>("fillClockwise").Field<&Image::preserveAspect>("preserveAspect");
    TypeRegistry::Class<RawImage>("Engine.RawImage").Base<Graphic>()
        .Field<&RawImage::texture>("texture").Field<&RawImage::uvRect>("uvRect");

    // Nine positions like TextAnchor below, but a separate type that shares no name with it: the
    // top left corner is TopLeft here and UpperLeft there, so values cannot be carried from one to
    // the other.
    TypeRegistry::Enum<TextAlignment>("Engine.TextAlignment",
                                      {{"TopLeft", TextAlignment::TopLeft}, {"Top", TextAlignment::Top},
                                       {"TopRight", TextAlignment::TopRight}, {"Left", TextAlignment::Left},
                                       {"Center", TextAlignment::Center}, {"Right", TextAlignment::Right},
                                       {"BottomLeft", TextAlignment::BottomLeft}, {"Bottom", TextAlignment::Bottom},
                                       {"BottomRight", TextAlignment::BottomRight}});
    // FormerName records an earlier name of the type beside the current one. Keep it as long as
    // data may still say Engine.Text.
    TypeRegistry::Class<Label>("Engine.Label").Base<Graphic>().FormerName("Engine.Text")
        .Field<&Label::text_>("text").Field<&Label::font>("font").Field<&Label::spriteAsset>("spriteAsset")
        .Field<&Label::fontSize>("fontSize").Field<&Label::fontStyle>("fontStyle")
        .Field<&Label::alignment>("alignment").Field<&Label::richText>("richText")
        .Field<&Label::enableAutoSizing>("enableAutoSizing").Field<&Label::fontSizeMin>("fontSizeMin")
        .Field<&Label::fontSizeMax>("fontSizeMax");

    using NavigationMode = Navigation::Mode;
    TypeRegistry::Enum<NavigationMode>("Engine.Navigation.Mode", {{"None", NavigationMode::None},
                                                                  {"Horizontal", NavigationMode::Horizontal},
                                                                  {"Vertical", NavigationMode::Vertical},
                                                                  {"Automatic", NavigationMode::Automatic},
                                                                  {"Explicit", NavigationMode::Explicit}});
    // There is no Base call, as this is registered neither as a component nor as an asset. It
    // comes ahead of Selectable, which has a navigation field.
    TypeRegistry::Class<Navigation>("Engine.Navigation")
        .Field<&Navigation::mode>("mode").Field<&Navigation::selectOnUp>("selectOnUp")
        .Field<&Navigation::selectOnDown>("selectOnDown").Field<&Navigation::selectOnLeft>("selectOnLeft")
        .Field<&Navigation::selectOnRight>("selectOnRight");
    // Button, Scrollbar, Slider and Toggle build on these five interfaces and three fields through
    // Base<Selectable>() and list only what they add.
    TypeRegistry::Class<Selectable>("Engine.Selectable").Base<Behaviour>()
        .Implements<IPointerEnterHandler>().Implements<IPointerExitHandler>().Implements<ISelectHandler>()
        .Implements<IDeselectHandler>().Implements<IMoveHandler>()
        .Field<&Selectable::interactable>("interactable").Field<&Selectable::targetGraphic>("targetGraphic")
        .Field<&Selectable::navigation>("navigation");
    TypeRegistry::Class<Button>("Engine.Button").Base<Selectable>().Implements<IPointerClickHandler>()
        .Implements<ISubmitHandler>()
        .Field<&Button::onClick>("onClick");
    using Direction = Scrollbar::Direction;
    // Scrollbar and Slider each have a Direction with the same four value names. They are
    // different C++ types, so each is registered under a name that includes its class.
    TypeRegistry::Enum<Direction>("Engine.Scrollbar.Direction", {{"LeftToRight", Direction::LeftToRight},
                                                                 {"RightToLeft", Direction::RightToLeft},
                                                                 {"BottomToTop", Direction::BottomToTop},
                                                                 {"TopToBottom", Direction::TopToBottom}});
    // size and value from data are only starting values for a bar linked to a ScrollRect:
    // UpdateScrollbars overwrites both from the content's bounds.
    TypeRegistry::Class<Scrollbar>("Engine.Scrollbar").Base<Selectable>()
        .Implements<IPointerDownHandler>().Implements<IBeginDragHandler>().Implements<IDragHandler>()
        .Implements<IEndDragHandler>()
        .Field<&Scrollbar::direction>("direction").Field<&Scrollbar::handleRect>("handleRect")
        .Field<&Scrollbar::size>("size").Field<&Scrollbar::value_>("value");
    using Movement = ScrollRect::MovementType;
    TypeRegistry::Enum<Movement>("Engine.ScrollRect.MovementType", {{"Unrestricted", Movement::Unrestricted},
                                                                    {"Elastic", Movement::Elastic},
                                                                    {"Clamped", Movement::Clamped}});
    // The Implements calls repeat the four handler bases of the class declaration, so a handler
    // added there has to be added here too. Velocity, drag state and onValueChanged are not
    // registered; listeners are added from code. The two scrollbar references must be filled
    // before OnEnable, which attaches the handlers to them.
    TypeRegistry::Class<ScrollRect>("Engine.ScrollRect").Base<Behaviour>()
        .Implements<IInitializePotentialDragHandler>().Implements<IBeginDragHandler>()
        .Implements<IDragHandler>().Implements<IEndDragHandler>()
        .Field<&ScrollRect::content>("content").Field<&ScrollRect::viewport>("viewport")
        .Field<&ScrollRect::horizontal>("horizontal").Field<&ScrollRect::vertical>("vertical")
        .Field<&ScrollRect::movementType>("movementType").Field<&ScrollRect::elasticity>("elasticity")
        .Field<&ScrollRect::inertia>("inertia").Field<&ScrollRect::decelerationRate>("decelerationRate")
        .Field<&ScrollRect::horizontalScrollbar>("horizontalScrollbar")
        .Field<&ScrollRect::verticalScrollbar>("verticalScrollbar");
    // Minimum, preferred and flexible sizes are separate fields for each axis, so data can
    // constrain the width alone.
    TypeRegistry::Class<LayoutElement>("Engine.LayoutElement").Base<Behaviour>()
        .Field<&LayoutElement::ignoreLayout>("ignoreLayout")
        .Field<&LayoutElement::minWidth>("minWidth").Field<&LayoutElement::minHeight>("minHeight")
        .Field<&LayoutElement::preferredWidth>("preferredWidth")
        .Field<&LayoutElement::preferredHeight>("preferredHeight")
        .Field<&LayoutElement::flexibleWidth>("flexibleWidth")
        .Field<&LayoutElement::flexibleHeight>("flexibleHeight")
        .Field<&LayoutElement::layoutPriority>("layoutPriority");
    TypeRegistry::Enum<TextAnchor>("Engine.TextAnchor",
                                   {{"UpperLeft", TextAnchor::UpperLeft}, {"UpperCenter", TextAnchor::UpperCenter},
                                    {"UpperRight", TextAnchor::UpperRight}, {"MiddleLeft", TextAnchor::MiddleLeft},
                                    {"MiddleCenter", TextAnchor::MiddleCenter}, {"MiddleRight", TextAnchor::MiddleRight},
                                    {"LowerLeft", TextAnchor::LowerLeft}, {"LowerCenter", TextAnchor::LowerCenter},
                                    {"LowerRight", TextAnchor::LowerRight}});
    // Registered without a base, like Navigation, and ahead of LayoutGroup with its padding field.
    TypeRegistry::Class<RectOffset>("Engine.RectOffset")
        .Field<&RectOffset::left>("left").Field<&RectOffset::right>("right")
        .Field<&RectOffset::top>("top").Field<&RectOffset::bottom>("bottom");
    // Abstract marks this as a base only: data picks the horizontal or the vertical group below.
    // Neither of those registers fields of its own, so a setting added here serves both.
    TypeRegistry::Class<LayoutGroup>("Engine.LayoutGroup").Base<Behaviour>().Abstract()
        .Field<&LayoutGroup::padding>("padding").Field<&LayoutGroup::childAlignment>("childAlignment")
        .Field<&LayoutGroup::spacing>("spacing")
        .Field<&LayoutGroup::childControlWidth>("childControlWidth")
        .Field<&LayoutGroup::childControlHeight>("childControlHeight")
        .Field<&LayoutGroup::childForceExpandWidth>("childForceExpandWidth")
        .Field<&LayoutGroup::childForceExpandHeight>("childForceExpandHeight")
        .Field<&LayoutGroup::reverseArrangement>("reverseArrangement");
    TypeRegistry::Class<HorizontalLayoutGroup>("Engine.HorizontalLayoutGroup").Base<LayoutGroup>();
    TypeRegistry::Class<VerticalLayoutGroup>("Engine.VerticalLayoutGroup").Base<LayoutGroup>();
    using FitMode = ContentSizeFitter::FitMode;
    TypeRegistry::Enum<FitMode>("Engine.ContentSizeFitter.FitMode", {{"Unconstrained", FitMode::Unconstrained},
                                                                     {"MinSize", FitMode::MinSize},
                                                                     {"PreferredSize", FitMode::PreferredSize}});
    // One enum serves both fields, so the axes can differ, for example Unconstrained across and
    // PreferredSize down.
    TypeRegistry::Class<ContentSizeFitter>("Engine.ContentSizeFitter").Base<Behaviour>()
        .Field<&ContentSizeFitter::horizontalFit>("horizontalFit")
        .Field<&ContentSizeFitter::verticalFit>("verticalFit");
    TypeRegistry::Class<EventSystem>("Engine.EventSystem").Base<Behaviour>()
        .Field<&EventSystem::pixelDragThreshold>("pixelDragThreshold")
        .Field<&EventSystem::sendNavigationEvents>("sendNavigationEvents")
        .Field<&EventSystem::firstSelectedGameObject>("firstSelectedGameObject");
    // An asset based on ScriptableObject, like Texture and Sprite, among classes that derive from
    // Behaviour directly or through a base.
    TypeRegistry::Class<Material>("Engine.Material").Base<ScriptableObject>()
        .Field<&Material::mainTexture>("mainTexture").Field<&Material::mainTextureOffset>("mainTextureOffset")
        .Field<&Material::mainTextureScale>("mainTextureScale").Field<&Material::floats>("floats")
        .Field<&Material::colors>("colors");
    TypeRegistry::Enum<Slider::Direction>("Engine.Slider.Direction",
                                          {{"LeftToRight", Slider::Direction::LeftToRight},
                                           {"RightToLeft", Slider::Direction::RightToLeft},
                                           {"BottomToTop", Slider::Direction::BottomToTop},
                                           {"TopToBottom", Slider::Direction::TopToBottom}});
    // Registers pointer down and drag but, unlike Scrollbar, neither the begin nor the end of a
    // drag.
    TypeRegistry::Class<Slider>("Engine.Slider").Base<Selectable>()
        .Implements<IPointerDownHandler>().Implements<IDragHandler>()
        .Field<&Slider::direction>("direction").Field<&Slider::minValue>("minValue")
        .Field<&Slider::maxValue>("maxValue").Field<&Slider::wholeNumbers>("wholeNumbers")
        .Field<&Slider::fillRect>("fillRect").Field<&Slider::handleRect>("handleRect")
        .Field<&Slider::value_>("value");
    // graphic is Toggle's own reference and separate from targetGraphic, which comes with
    // Selectable; data can set them to different objects.
    TypeRegistry::Class<Toggle>("Engine.Toggle").Base<Selectable>()
        .Implements<IPointerClickHandler>()
        .Field<&Toggle::graphic>("graphic").Field<&Toggle::isOn_>("isOn");
}

}  // namespace Engine
