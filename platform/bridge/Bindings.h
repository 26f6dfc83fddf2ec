#pragma once
// The binding table: for each typed native interface (by its short C++ name)
// the native class it stands for and the native name of each method. Only the
// journal uses it: entries name the native class and method, as a developer
// reading a device log would see them.

#include <string>
#include <string_view>
#include <utility>

namespace Platform {

struct NativeName {
    std::string nativeClass;
    std::string method;
};

/// The native names of `interfaceName::methodName` ("PrivacyPopup", "Show" gives
/// "com.tollane.privacy.PrivacyPopup", "ShowTosAndPrivacyPolicyPopup"). An
/// unknown pair keeps the C++ names.
NativeName Bind(std::string_view interfaceName, std::string_view methodName);

/// The native class of an interface ("" when unknown).
std::string NativeClassOf(std::string_view interfaceName);

}  // namespace Platform
