#include "session/GameSpeed.h"

#include "core/Runtime.h"
#include "session/GameObj.h"

int32_t GameSpeed::next(int32_t speed) {
    // Anything that is no speed starts the cycle again, as a hand-edited setting would be read.
    return speed == 1 ? 2 : speed == 2 ? 4 : 1;
}

std::string GameSpeed::label(int32_t speed) { return std::to_string(speed) + "\u00d7"; }

bool GameSpeed::choose(rt::Runtime& runtime, int32_t speed) {
    if (!GameObj::isGameSpeed(speed)) return false;
    GameObj::gameSpeed = speed;
    SaveData::SaveLocalData(runtime.store(), runtime.log());
    return true;
}
