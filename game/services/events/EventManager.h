#pragma once
// Named events: one part announces, whoever listens is called at once, in the
// order the listeners were added.
#include <any>
#include <functional>
#include <map>
#include <string_view>
#include <vector>

#include "services/events/Singleton.h"

namespace Comman::Utils {

class EventManager : public Singleton<EventManager> {
public:
    static constexpr std::string_view kTypeName = "EventManager";
    static constexpr std::string_view kFullTypeName = "Comman.Utils.EventManager";

    enum class EventName : int32_t {
        StartGame,
        LevelGenerated,
        LevelLoaded,
        LevelCompleted,
        LoadLevel,
        RestartLevel,
        ShowMenuScreen,
        ShowHelpScreen,
        PlaySound,
        RewardWin,
    };
    using CallBack = std::function<void(const std::vector<std::any>& args)>;

    // The event's name as the log writes it ("RewardWin").
    static std::string_view nameOf(EventName e);

    // Adds a listener; it runs after those added before it.
    void AddListener(EventName eventName, CallBack callBack);
    // Removes every listener of the event.
    void RemoveListener(EventName eventName);
    // Calls every listener of the event with `args`, before returning.
    void DispatchEvent(EventName eventName, const std::vector<std::any>& args);

private:
    void warnMissing(EventName eventName);
    std::map<EventName, CallBack> eventTable;
};

}  // namespace Comman::Utils
