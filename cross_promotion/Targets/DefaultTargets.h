#pragma once
// The impression and click targets of the service: DefaultImpressionTarget
// requests the creative's impression address (priority 0);
// RedirectAndOpenStoreClickTarget requests the click address without following
// redirects, takes one 302 hop and opens the store app for a store web page
// (priority 80); DefaultClickTarget opens the click address (priority -1000).
// Only http, https and market addresses are opened.
//
// Threading: main thread; requests complete on the main thread.
#include <memory>

#include "cross_promotion/Interfaces.h"

namespace Platform {
class HttpClient;
}

namespace Pelmark::CrossPromo {

class DefaultImpressionTarget final : public IImpressionTarget {
public:
    DefaultImpressionTarget();
    ~DefaultImpressionTarget() override;
    int Priority() const override { return priority_; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteImpression(AdUnit unit, DisplayedAdInfo info) override;

private:
    int priority_ = 0;
    std::shared_ptr<::Platform::HttpClient> httpClient_;
};

class RedirectAndOpenStoreClickTarget final : public IClickTarget {
public:
    RedirectAndOpenStoreClickTarget() = default;
    ~RedirectAndOpenStoreClickTarget() override;
    int Priority() const override { return priority_; }
    void Initialize() override;
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteClick(AdUnit unit, DisplayedAdInfo info) override;

private:
    int priority_ = 80;
    std::shared_ptr<::Platform::HttpClient> httpClient_;
};

class DefaultClickTarget final : public IClickTarget {
public:
    int Priority() const override { return priority_; }
    void Initialize() override {}
    void Deinitialize() override {}
    Engine::Task<bool> ExecuteClick(AdUnit unit, DisplayedAdInfo info) override;

private:
    int priority_ = -1000;
};

}  // namespace Pelmark::CrossPromo
