#pragma once
// Records of the plugin contract: what a plugins service hands to the framework
// for a scheduled push message and for a social login. No plugins service exists
// in this system; the records are registered so designer data and the framework
// JSON can carry them.

#include <string>

namespace Pelmark {

/// A push message to schedule.
struct Push {
    std::string text;
    std::string additionalData;
    std::string when;
    std::string type;
};

/// The answer of a social login. The token is a credential: never log it.
struct FacebookLoginResult {
    std::string accessToken;
};

}  // namespace Pelmark
