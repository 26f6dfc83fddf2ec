#pragma once
// Scene components that take native messages in the platform tests.

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/runtime/MonoBehaviour.h"
#include "engine/core/TypeRegistry.h"
#include "engine/runtime/Time.h"

namespace PlatformTests {

/// Records every message it gets, with the frame it arrived in.
class Receiver : public Engine::MonoBehaviour {
public:
    struct Got {
        std::string method;
        std::string argument;
        int64_t frame;
    };
    std::vector<Got> got;
    void OnPing(const std::string& text) { got.push_back({"OnPing", text, Engine::Time::frameCount()}); }
    void OnBare() { got.push_back({"OnBare", "", Engine::Time::frameCount()}); }
    void NativePopupClosed(const std::string& text) {
        got.push_back({"NativePopupClosed", text, Engine::Time::frameCount()});
    }
    void OnThrow(const std::string&) { throw std::runtime_error("handler failed"); }
};

/// Takes no messages at all.
class Deaf : public Engine::MonoBehaviour {};

inline void RegisterReceiverTypes() {
    Engine::TypeRegistry::Class<Receiver>("PlatformTests.Receiver")
        .Base<Engine::MonoBehaviour>()
        .Method<&Receiver::OnPing>("OnPing")
        .Method<&Receiver::OnBare>("OnBare")
        .Method<&Receiver::NativePopupClosed>("NativePopupClosed")
        .Method<&Receiver::OnThrow>("OnThrow");
    Engine::TypeRegistry::Class<Deaf>("PlatformTests.Deaf").Base<Engine::MonoBehaviour>();
}

}  // namespace PlatformTests
