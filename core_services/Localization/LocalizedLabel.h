#pragma once
// The engine label driven by a LocalizedLabelController: a component on the
// object of an Engine::Label that implements ILocalizedLabel over it. The box
// is the label's rect; the controller's scale multiplies the label's designed
// font size; line breaks come from the controller (the engine label does not
// wrap). EngineFont presents an engine font to the localization code.
//
//   auto* localized = object->AddComponent<LocalizedLabel>();  // next to the Label
//   localized->controller.wrapMode = WrapMode::Allowed;
//   localized->controller.SetText("level_title", "3");
//
// The layout runs when the component starts, on every controller setter and
// language change, when it is enabled again, and once the service facade has
// initialised (a label started earlier stays dirty until then).
//
// Threading: main thread only.

#include <memory>
#include <string>

#include "core_services/Localization/Font.h"
#include "core_services/Localization/LocalizedLabelController.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Label.h"

namespace Pelmark::Localization {

/// An engine font as IFont: a dynamic font of own size kOwnSize whose glyphs
/// advance `advance` x size pixels (rounded) and are `lineHeight` x size high.
/// Characters the font lists (all when it lists none) are drawable.
class EngineFont final : public IFont {
public:
    static constexpr int kOwnSize = 100;
    explicit EngineFont(Engine::Font* font) : font_(font) {}

    Engine::Font* font() const { return font_.Get(); }
    std::string Name() const override;
    bool HasCharacter(char32_t character) const override;
    bool Dynamic() const override { return true; }
    int FontSize() const override { return kOwnSize; }
    float LineHeight() const override;
    void RequestCharactersInTexture(const std::string&, int, int) override {}
    bool GetCharacterInfo(char32_t character, CharacterInfo& info, int size, int style) const override;

private:
    Engine::Ref<Engine::Font> font_;
};

class LocalizedLabel : public Engine::MonoBehaviour, public Internal::ILocalizedLabel {
public:
    Internal::LocalizedLabelController controller;
    /// Whether the text may be shrunk and re-wrapped to fit the rect.
    bool resize = true;
    float lineSpacing = 1;

    /// The engine label driven (on the same object), or null.
    Engine::Label* label() const { return label_.Get(); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;

    // ---- ILocalizedLabel ----
    Engine::Event<>& FontChanged() override { return fontChanged_; }
    float MaximumWidth() const override;
    float MaximumHeight() const override;
    float LineSpacing() const override { return lineSpacing; }
    int FontSize() const override;
    bool Resize() const override { return resize; }
    bool IsActive() const override;
    bool SupportRichText() const override;
    bool AlwaysApplyBiDi() const override { return alwaysApplyBiDi_; }
    void SetAlwaysApplyBiDi(bool value) override { alwaysApplyBiDi_ = value; }
    FontPtr Font() const override;
    void SetFont(FontPtr font) override;
    int FontStyle() const override;
    const Engine::Object* Context() const override;
    float FontPixelScale() const override { return 1; }
    void ApplyScale(float scale) override;
    void SetText(const std::string& text) override;
    void Updated() override;

private:
    void OnCoreInitialized();

    Engine::Ref<Engine::Label> label_;
    float designedFontSize_ = 0;
    bool started_ = false;
    bool alwaysApplyBiDi_ = false;
    mutable FontPtr font_;
    Engine::Event<> fontChanged_;
};

}  // namespace Pelmark::Localization
