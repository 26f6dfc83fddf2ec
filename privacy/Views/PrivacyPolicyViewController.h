#pragma once
// The component on the native proxy object "core_default_pp_tos_view" that
// receives the privacy popup's close message from the plug-in.
//
// Threading: main thread (messages are delivered at frame boundaries).

#include <string>

#include "engine/core/Event.h"
#include "engine/runtime/MonoBehaviour.h"

namespace Pelmark::Privacy {

class PrivacyPolicyViewController final : public Engine::MonoBehaviour {
public:
    /// Raised when the plug-in reports that the popup closed.
    Engine::Event<> PopupClosed;
    /// The plug-in's message; its text carries nothing the game uses.
    void NativePopupClosed(const std::string& text);
};

}  // namespace Pelmark::Privacy
