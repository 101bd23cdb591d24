/*
 * Stores one callable per event and grows it into a chain as listeners are added. Dispatch looks
 * the event up and runs the chain; an event with no entry gives a warning.
 */
#include "services/events/EventManager.h"

#include <string>

namespace Comman::Utils {

std::string_view EventManager::nameOf(EventName e) {
    static constexpr std::string_view names[] = {"StartGame",      "LevelGenerated", "LevelLoaded",    "LevelCompleted",
                                                 "LoadLevel",      "RestartLevel",   "ShowMenuScreen", "ShowHelpScreen",
                                                 "PlaySound",      "RewardWin"};
    // The names follow the enum's order: RewardWin is 9 and picks the tenth. A negative value
    // becomes a huge index and gives Unknown.
    auto i = size_t(e);
    return i < std::size(names) ? names[i] : std::string_view("Unknown");
}

void EventManager::AddListener(EventName eventName, CallBack callBack) {
    auto it = eventTable.find(eventName);
    if (it == eventTable.end()) {
        eventTable.emplace(eventName, std::move(callBack));
        return;
    }
    // Wraps the old callable and the new one: adding A, B, C gives ((A, B), C), called in that
    // order.
    it->second = [first = std::move(it->second), second = std::move(callBack)](const std::vector<std::any>& args) {
        first(args);
        second(args);
    };
}

void EventManager::RemoveListener(EventName eventName) {
    if (eventTable.erase(eventName) == 0) warnMissing(eventName);
}

void EventManager::DispatchEvent(EventName eventName, const std::vector<std::any>& args) {
    auto it = eventTable.find(eventName);
    if (it == eventTable.end()) {
        warnMissing(eventName);
        return;
    }
    CallBack call = it->second;  // a listener may add or remove listeners
    call(args);
}

void EventManager::warnMissing(EventName eventName) {
    runtime().log().warning("EventManager does not contain " + std::string(nameOf(eventName)) + " event.");
}

}  // namespace Comman::Utils
