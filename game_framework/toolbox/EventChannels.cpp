/*
 * Subscribes each listener to its channel on enable and drops that subscription on disable; a
 * raised event passes through Respond to the designer event.
 */
#include "game_framework/toolbox/EventChannels.h"

namespace GameCore::Events {

void VoidEventListener::OnEnable() {
    if (!_channel) return;
    // Remembers the channel actually joined, so OnDisable leaves that one even if _channel is
    // reassigned meanwhile.
    subscribed = _channel;
    subscribed->OnEventRaised.Add(this, &VoidEventListener::Respond);
}

void VoidEventListener::OnDisable() {
    if (subscribed) subscribed->OnEventRaised.Remove(this, &VoidEventListener::Respond);
    subscribed.Reset();
}

void IntEventListener::OnEnable() {
    if (!_channel) return;
    subscribed = _channel;
    subscribed->OnEventRaised.Add(this, &IntEventListener::Respond);
}

void IntEventListener::OnDisable() {
    if (subscribed) subscribed->OnEventRaised.Remove(this, &IntEventListener::Respond);
    subscribed.Reset();
}

}  // namespace GameCore::Events
