#pragma once
// Whether the device is online, as the connectivity probe last found it.
// Until a probe has answered, the game counts as offline: the buttons that
// need a connection do nothing.
class InternetChecker {
public:
    static inline bool internetConnectBool = false;
};
