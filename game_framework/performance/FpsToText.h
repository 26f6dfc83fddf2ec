#pragma once
// An optional on-screen frame-rate label for developers; nothing else in the
// game drives it. Place it on any object with TargetText set; outside a debug
// build it switches its own object off when created.
//
// Every frame it takes a sample: 1 / frame time (the smoothed frame time when
// Smoothed), or with UseSystemTick the frames counted in the last whole second
// of system ticks. With GroupSampling the rate is the mean of the last
// SampleSize samples, else the sample itself; ForceIntResult cuts it to a whole
// number. Every UpdateTextEvery + 2 frames the label gets the rate (at most 5
// characters: a precomputed text from 0 to "299+" when ZeroAllocOnly, else the
// number in the current culture), coloured Bad below BadBelow, Okay below
// OkayBelow, else Good when UseColors.
//
// Threading: main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/runtime/MonoBehaviour.h"
#include "engine/ui/Label.h"

namespace Performance {

class FpsToText : public Engine::MonoBehaviour {
public:
    static constexpr int kMapSize = 300;
    /// The longest text the label gets.
    static constexpr std::size_t kMaxShown = 5;

    bool GroupSampling = true;
    int SampleSize = 20;
    Engine::Ref<Engine::Label> TargetText;
    int UpdateTextEvery = 1;
    int MaxTextLength = 5;
    bool Smoothed = true;
    bool ForceIntResult = true;
    bool ZeroAllocOnly = false;
    bool UseSystemTick = false;
    bool UseColors = true;
    Engine::Color Good = Engine::Color::Green();
    Engine::Color Okay = Engine::Color::Yellow();
    Engine::Color Bad = Engine::Color::Red();
    int OkayBelow = 55;
    int BadBelow = 25;

    std::vector<float> FpsSamples;
    int SampleIndex = 0;
    int TextUpdateIndex = 0;

    /// Texts of 0 .. 298, then "299+".
    static const std::array<std::string, kMapSize>& FpsStringMap();

    void Awake() override;
    void Start() override;
    void Update() override;

    /// The rate computed in the last frame.
    float Fps() const { return _fps; }

private:
    float Sample();
    std::string Text() const;

    float _fps = 0;
    int64_t _lastTick = -1;  // system ticks (ms) at the start of the counting window; -1: none yet
    int _sysfps = 0;         // frames of the last whole second of ticks
    int _localfps = 0;       // frames counted in the current window
};

void RegisterFpsToTextTypes();

}  // namespace Performance
