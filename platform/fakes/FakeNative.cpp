/*
 * Turns a call on a fake into a journal entry, a count and a script, then schedules the answer
 * that the script describes. A derived method calls Begin first and may pass the script on to
 * Respond or RespondWithMessage, which queue their work through After. Scripts and counts are
 * keyed by the C++ method name, while the journal gets the names that Bind returns.
 */
#include "platform/fakes/FakeNative.h"

#include <algorithm>

#include "platform/bridge/Bindings.h"

namespace Platform {

FakeNative::FakeNative(FakeContext context, std::string interfaceName)
    : context_(context), interface_(std::move(interfaceName)) {}

void FakeNative::ScriptNext(const std::string& method, Script script) { queued_[method].push_back(std::move(script)); }

void FakeNative::SetDefault(const std::string& method, Script script) { defaults_[method] = std::move(script); }

// Zero or less becomes 1, which keeps default answers out of the call itself.
void FakeNative::SetAnswerFrames(int frames) { answerFrames_ = std::max(1, frames); }

int FakeNative::CallCount(const std::string& method) const {
    if (method.empty()) {
        int total = 0;
        for (const auto& [name, n] : calls_) total += n;
        return total;
    }
    auto it = calls_.find(method);
    return it == calls_.end() ? 0 : it->second;
}

Script FakeNative::Begin(const std::string& method, nlohmann::json args) {
    NativeName name = Bind(interface_, method);
    context_.journal.Record(name.nativeClass, name.method, std::move(args));
    ++calls_[method];
    Script script;
    // A queue stays in the map after its last script is taken, hence the test for empty. With Fail
    // queued and Never as the method's default, the first call gets Fail and the second Never.
    if (auto q = queued_.find(method); q != queued_.end() && !q->second.empty()) {
        script = std::move(q->second.front());
        q->second.pop_front();
    } else if (auto d = defaults_.find(method); d != defaults_.end()) {
        script = d->second;
    } else if (auto all = defaults_.find(""); all != defaults_.end()) {
        script = all->second;
    }
    // Thrown after recording, counting and taking the script, so the next call moves on to the
    // next script.
    if (script.answer == Answer::Throw) throw NativeException(name.nativeClass, name.method, script.error);
    return script;
}

void FakeNative::Respond(const Script& script, std::function<void(bool)> answer) {
    int frames = FramesOf(script);
    switch (script.answer) {
        case Answer::Succeed: After(frames, [answer] { answer(true); }); break;
        case Answer::Fail: After(frames, [answer] { answer(false); }); break;
        // With frames at -1 and answerFrames_ at 2, the answers come at frames 2 and 3.
        case Answer::Twice:
            After(frames, [answer] { answer(true); });
            After(frames + 1, [answer] { answer(true); });
            break;
        // Late ignores script.frames and waits for lateFrames alone, at least 1.
        case Answer::Late: After(std::max(1, script.lateFrames), [answer] { answer(true); }); break;
        case Answer::Never:
        case Answer::Throw: break;
    }
}

void FakeNative::RespondWithMessage(const Script& script, const std::string& target, const std::string& method,
                                    std::function<std::string(bool)> argument, std::function<void(bool)> before) {
    RespondWithMessage(
        script, target, [method, argument](bool success) { return Message{method, argument(success)}; },
        std::move(before));
}

void FakeNative::RespondWithMessage(const Script& script, const std::string& target,
                                    std::function<Message(bool)> make, std::function<void(bool)> before) {
    // Captures by value because the caller's arguments are gone when the action runs; the fake
    // itself is held by pointer and must outlive its queued answers.
    auto once = [this, target, make, before](int frames, bool success) {
        // The fake's own state first, then the message, both at the same boundary.
        After(frames, [this, target, make, before, success] {
            if (before) before(success);
            // Made after `before` has run, so a message built from the fake's fields shows the new
            // state.
            Message message = make(success);
            context_.bus.Deliver(target, message.method, message.argument);
        });
    };
    int frames = FramesOf(script);
    switch (script.answer) {
        case Answer::Succeed: once(frames, true); break;
        case Answer::Fail: once(frames, false); break;
        case Answer::Twice:
            once(frames, true);
            once(frames + 1, true);
            break;
        case Answer::Late: once(std::max(1, script.lateFrames), true); break;
        case Answer::Never:
        case Answer::Throw: break;
    }
}

void FakeNative::After(int frames, std::function<void()> action) { context_.frames.Schedule(frames, std::move(action)); }

void FakeNative::SendMessage(const std::string& target, const std::string& method, const std::string& argument,
                             int frames) {
    // Uses the given frame count as it is, with no script and no answerFrames_ involved.
    context_.bus.Send(target, method, argument, frames);
}

}  // namespace Platform
