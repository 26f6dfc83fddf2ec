#pragma once
// The base of every recording fake: it journals each call and answers as a
// test scripts it, always asynchronously (after k frames, never inside the call).
//
// Scripts: each call of a method takes the next script queued for that method
// (ScriptNext), else the method's default (SetDefault), else the fake's default
// (Succeed after `answerFrames` frames). What a script does:
//   Succeed  answer once, after `frames` frames, with success
//   Fail     answer once, after `frames` frames, with failure (`error`)
//   Twice    answer with success after `frames` frames and again one frame later
//   Late     answer with success after `lateFrames` frames (past the caller's time-out)
//   Never    never answer
//   Throw    the call itself throws NativeException(`error`); it is still journalled
// Calls that answer at once (queries) honour only Throw (and Fail, where the
// fake says how a failed query answers).
//
// Threading: main thread, like the native classes.

#include <deque>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/bridge/FrameQueue.h"
#include "platform/bridge/MessageBus.h"
#include "platform/journal/Journal.h"
#include "platform/native/NativeException.h"

namespace Platform {

enum class Answer { Succeed, Fail, Twice, Late, Never, Throw };

struct Script {
    Answer answer = Answer::Succeed;
    int frames = -1;        ///< frames until the answer, >= 1; -1: the fake's default
    int lateFrames = 1200;  ///< frames until a Late answer (20 s at 60 frames per second)
    std::string error = "scripted failure";

    static Script Succeed(int frames = -1) { return {Answer::Succeed, frames}; }
    static Script Fail(std::string error = "scripted failure", int frames = -1) {
        return {Answer::Fail, frames, 1200, std::move(error)};
    }
    static Script Twice(int frames = -1) { return {Answer::Twice, frames}; }
    static Script Late(int lateFrames = 1200) { return {Answer::Late, -1, lateFrames}; }
    static Script Never() { return {Answer::Never}; }
    static Script Throw(std::string error = "scripted native exception") {
        return {Answer::Throw, -1, 1200, std::move(error)};
    }
};

/// What every fake needs: the journal, the frame queue and the message bus.
struct FakeContext {
    Journal& journal;
    FrameQueue& frames;
    MessageBus& bus;
};

class FakeNative {
public:
    virtual ~FakeNative() = default;
    FakeNative(const FakeNative&) = delete;
    FakeNative& operator=(const FakeNative&) = delete;

    /// Queues a script for the next call of `method` (C++ method name).
    void ScriptNext(const std::string& method, Script script);
    /// The script of every call of `method` that has none queued; "" for all methods.
    void SetDefault(const std::string& method, Script script);
    /// Frames until an answer when a script does not say (>= 1).
    void SetAnswerFrames(int frames);
    int answerFrames() const { return answerFrames_; }
    /// Calls of `method` so far (C++ method name; "" for all).
    int CallCount(const std::string& method = {}) const;
    /// The interface's short name ("PrivacyPopup").
    const std::string& interfaceName() const { return interface_; }

protected:
    FakeNative(FakeContext context, std::string interfaceName);

    /// Journals the call and picks its script; throws NativeException when the
    /// script says Throw.
    Script Begin(const std::string& method, nlohmann::json args);
    /// Runs `answer(true|false)` as the script says (Succeed/Fail/Twice/Late;
    /// nothing for Never).
    void Respond(const Script& script, std::function<void(bool success)> answer);
    /// Answers by a message to a named scene object, as the script says: the
    /// message (made by `argument(success)`) is delivered after k frames
    /// (twice, late or never likewise); `before(success)` runs in the same
    /// boundary just before the delivery (state changes of the fake).
    void RespondWithMessage(const Script& script, const std::string& target, const std::string& method,
                            std::function<std::string(bool success)> argument,
                            std::function<void(bool success)> before = {});
    /// As above, the message's method depending on the answer too.
    struct Message {
        std::string method;
        std::string argument;
    };
    void RespondWithMessage(const Script& script, const std::string& target, std::function<Message(bool success)> make,
                            std::function<void(bool success)> before = {});
    /// Runs `action` at the frame boundary `frames` from now.
    void After(int frames, std::function<void()> action);
    /// Sends a message to a named scene object, delivered `frames` boundaries from now.
    void SendMessage(const std::string& target, const std::string& method, const std::string& argument,
                     int frames = 1);
    int FramesOf(const Script& script) const { return script.frames >= 1 ? script.frames : answerFrames_; }

    FakeContext context_;

private:
    std::string interface_;
    std::map<std::string, std::deque<Script>> queued_;
    std::map<std::string, Script> defaults_;
    std::map<std::string, int> calls_;
    int answerFrames_ = 1;
};

}  // namespace Platform
