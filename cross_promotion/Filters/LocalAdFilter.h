#pragma once
// The creative filters: LocalAdFilter hides adverts for apps that are already
// installed (asks the platform's package manager every time); EditorAdFilter
// lets everything through.
// Threading: main thread.
#include "cross_promotion/Interfaces.h"

namespace Pelmark::CrossPromo {

class LocalAdFilter final : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    /// False when the promoted app has a launch intent; true when not, and on any error.
    bool CanShowAd(const AdFilterArgs& args) override;
};

class EditorAdFilter final : public IAdFilter {
public:
    void Initialize() override {}
    void Deinitialize() override {}
    bool CanShowAd(const AdFilterArgs&) override { return true; }
};

}  // namespace Pelmark::CrossPromo
