/*
 * Measures the frame rate and writes it to a text label at a reduced pace. Each update takes a
 * sample, optionally averages it over a ring buffer, and on certain frames formats and colours the
 * label. Start must size the buffer before updates have any effect, and a missing label switches
 * the component off.
 */
#include "game_framework/performance/FpsToText.h"

#include <algorithm>
#include <cmath>

#include "core_services/utility/TextUtility.h"
#include "engine/core/TypeRegistry.h"
#include "engine/math/Format.h"
#include "engine/runtime/Application.h"
#include "engine/runtime/Time.h"
#include "engine/scene/GameObject.h"

namespace Performance {

const std::array<std::string, FpsToText::kMapSize>& FpsToText::FpsStringMap() {
    static const std::array<std::string, kMapSize> map = [] {
        std::array<std::string, kMapSize> texts;
        for (int i = 0; i < kMapSize; ++i) texts[i] = std::to_string(i);
        // The last entry stands for everything from its number upwards; with a map size of 300 it
        // would read "299+".
        texts[kMapSize - 1] = std::to_string(kMapSize - 1) + "+";
        return texts;
    }();
    return map;
}

void FpsToText::Awake() {
    // Switches off the whole object, not just this component.
    if (!Engine::Application::isDebugBuild()) gameObject()->SetActive(false);
}

void FpsToText::Start() {
    // At least one slot, so the average never divides by zero. The tiny filler keeps early
    // averages low: with 4 slots, a first sample of 60 shows about 15.
    FpsSamples.assign(static_cast<std::size_t>(std::max(SampleSize, 1)), 0.001f);
    SampleIndex = 0;
    if (!TargetText) SetEnabled(false);
}

float FpsToText::Sample() {
    if (UseSystemTick) {
        const auto tick = static_cast<int64_t>(Engine::Time::realtimeSinceStartupAsDouble() * 1000.0);
        // A negative value marks that no window has started.
        if (_lastTick < 0) _lastTick = tick;
        ++_localfps;
        // Counts frames until at least 1000 ms have passed, then publishes the count; in between,
        // the previous window's count is returned.
        if (tick - _lastTick >= 1000) {
            _sysfps = _localfps;
            _localfps = 0;
            _lastTick = tick;
        }
        return static_cast<float>(_sysfps);
    }
    const float frame = Smoothed ? Engine::Time::smoothDeltaTime() : Engine::Time::deltaTime();
    return frame > 0 ? 1.0f / frame : 0.0f;
}

std::string FpsToText::Text() const {
    if (ZeroAllocOnly) {
        const float clamped = std::clamp(_fps, 0.0f, static_cast<float>(kMapSize - 1));
        // The cast drops the fraction, so 59.9 reads "59"; the clamp keeps the index inside the
        // map.
        return FpsStringMap()[static_cast<std::size_t>(clamped)];
    }
    std::string text = Engine::Format("{0}", _fps);
    const auto point = text.find('.');
    if (point != std::string::npos) text.replace(point, 1, Pelmark::Utility::TextUtility::DecimalSeparator());
    return text;
}

void FpsToText::Update() {
    if (FpsSamples.empty()) return;  // not started
    const float sample = Sample();
    if (GroupSampling) {
        FpsSamples[static_cast<std::size_t>(SampleIndex)] = sample;
        float sum = 0;
        // Sums the whole buffer each frame, so the cost grows with SampleSize.
        for (float s : FpsSamples) sum += s;
        _fps = sum / static_cast<float>(FpsSamples.size());
    } else {
        _fps = sample;
    }
    if (ForceIntResult) _fps = std::trunc(_fps);
    SampleIndex = SampleIndex + 1 >= static_cast<int>(FpsSamples.size()) ? 0 : SampleIndex + 1;
    // 0, 1, ..., UpdateTextEvery + 1, then 0 again: the label is written at UpdateTextEvery.
    TextUpdateIndex = TextUpdateIndex > UpdateTextEvery ? 0 : TextUpdateIndex + 1;
    // One write per UpdateTextEvery + 2 frames: with 3, the index runs 0 to 4 and the label
    // changes every fifth frame.
    if (TextUpdateIndex != UpdateTextEvery || !TargetText) return;
    std::string text = Text();
    if (text.size() > kMaxShown) text.resize(kMaxShown);
    TargetText->SetText(std::move(text));
    // BadBelow is tested first and must lie under OkayBelow for Okay to appear. With limits of 30
    // and 60, 25 is Bad, 45 is Okay and 60 is Good.
    if (UseColors) TargetText->SetColor(_fps < BadBelow ? Bad : _fps < OkayBelow ? Okay : Good);
}

void RegisterFpsToTextTypes() {
    using Engine::TypeRegistry;
    // Binds settings only; the buffer, its index and the tick counters are rebuilt at run time.
    TypeRegistry::Class<FpsToText>("Performance.FpsToText")
        .Base<Engine::MonoBehaviour>()
        .Field<&FpsToText::GroupSampling>("GroupSampling")
        .Field<&FpsToText::SampleSize>("SampleSize")
        .Field<&FpsToText::TargetText>("TargetText")
        .Field<&FpsToText::UpdateTextEvery>("UpdateTextEvery")
        .Field<&FpsToText::MaxTextLength>("MaxTextLength")
        .Field<&FpsToText::Smoothed>("Smoothed")
        .Field<&FpsToText::ForceIntResult>("ForceIntResult")
        .Field<&FpsToText::ZeroAllocOnly>("ZeroAllocOnly")
        .Field<&FpsToText::UseSystemTick>("UseSystemTick")
        .Field<&FpsToText::UseColors>("UseColors")
        .Field<&FpsToText::Good>("Good")
        .Field<&FpsToText::Okay>("Okay")
        .Field<&FpsToText::Bad>("Bad")
        .Field<&FpsToText::OkayBelow>("OkayBelow")
        .Field<&FpsToText::BadBelow>("BadBelow");
}

}  // namespace Performance
