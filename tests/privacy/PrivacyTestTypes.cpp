/*
 * Supplies the privacy tests with scripted consent views, a service that does nothing and a way to
 * start over a given config. The views are registered under type names, so a test steers and
 * observes them through the static scripts in Views, which a view consults whenever it is called.
 * Those scripts outlive a single test, so Views::Reset has to run between tests, and the types
 * must be registered before a config that names them is used.
 */
#include "PrivacyTestTypes.h"

#include <stdexcept>

#include "core_services/Initialization/CoreService.h"
#include "engine/core/TypeRegistry.h"

namespace PrivacyTests {

ViewScript Views::a, Views::b, Views::c;
std::vector<std::string> Views::order;

void Views::Reset() {
    a = {};
    b = {};
    c = {};
    order.clear();
}

namespace {

template <char Name>
class ScriptedView final : public Pelmark::Privacy::IConsentView {
public:
    static ViewScript& Script() { return Name == 'A' ? Views::a : Name == 'B' ? Views::b : Views::c; }
    ConsentType SupportedConsentTypes() const override { return Script().supported; }
    Engine::Task<ConsentViewResult> Show(std::vector<ConsentState> states) override {
        ViewScript& script = Script();
        // Recorded before the mode is looked at, so that calls ending in an error or a throw count
        // as shown too.
        script.shown.push_back(states);
        Views::order.push_back(std::string(1, Name));
        switch (script.mode) {
            case ViewScript::Mode::Error: return Engine::FromResult(ConsentViewResult(script.error));
            case ViewScript::Mode::Throw: throw std::runtime_error("view failed");
            case ViewScript::Mode::Later: {
                // Each call gets its own entry in `pending`, so the test can complete several open
                // calls separately. Until then the returned task stays open.
                script.pending.emplace_back();
                return script.pending.back().GetTask();
            }
            case ViewScript::Mode::Answer: break;
        }
        // Changes only this call's copy; `shown` keeps the statuses as they were passed in. The
        // `extra` states follow, which lets a view answer for types it wasn't asked about.
        for (auto& state : states) state.ConsentStatus = script.status;
        states.insert(states.end(), script.extra.begin(), script.extra.end());
        return Engine::FromResult(ConsentViewResult(states));
    }
};

}  // namespace

void RegisterPrivacyTestTypes() {
    using Engine::TypeRegistry;
    using Pelmark::Privacy::IConsentView;
    TypeRegistry::Class<ScriptedView<'A'>>("PrivacyTests.ViewA").Implements<IConsentView>();
    TypeRegistry::Class<ScriptedView<'B'>>("PrivacyTests.ViewB").Implements<IConsentView>().FormerName("PrivacyTests.OldViewB");
    TypeRegistry::Class<ScriptedView<'C'>>("PrivacyTests.ViewC").Implements<IConsentView>();
}

void WriteConfig(Engine::TestWorld& world, const std::string& config) {
    // The file has to be written before the restart, so that the restarted app finds the new
    // config.
    world.WriteAsset("Resources/Core/config.json", config);
    world.Restart();
}

namespace {
class CrossPromoStandIn final : public Pelmark::CoreService {
protected:
    void InitializeService() override {}
    void DeinitializeService() override {}
};
}  // namespace

void RegisterCrossPromoStandIn() {
    // The services are named by strings, so the compiler won't notice if one of them is renamed.
    Engine::TypeRegistry::Class<CrossPromoStandIn>("Pelmark.CrossPromo.CrossPromoService")
        .Base<Pelmark::CoreService>()
        .Attribute(Pelmark::RequiredServicesAttribute{{"Pelmark.Assets.IAssetsService"}})
        .Attribute(Pelmark::InitializeAfterServicesAttribute{{"Pelmark.Privacy.IConsentService"}});
}

}  // namespace PrivacyTests
