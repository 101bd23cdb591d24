#pragma once
// What every screen carries: the two sound players, the button router and
// the key watcher, and a way to bind a button to a router operation.
#include "audio/AudioController.h"
#include "audio/AudioSources.h"
#include "scene/AudioSource.h"
#include "scene/Button.h"
#include "screens/ButtonController.h"
#include "screens/EscapeEvent.h"

namespace scenes {

inline void buildSounds(rt::Object& root) {
    rt::Object& fx = root.createChild("AudioController");
    auto& a = fx.add<AudioController>();
    a._click = {"click"};
    a._intro = {"intro"};
    a._jump = {"jump"};
    a._kill = {"kill"};
    a._safe = {"safe"};
    a._actived = {"actived"};
    a._dice = {"dice"};
    a._win = {"win"};
    a._success = {"success"};
    a._gameover = {"gameover"};

    // The first screen's music player lives for the whole run; later ones step aside.
    rt::Object& music = root.createChild("MusicPlayer");
    auto& src = music.add<rt::AudioSource>();
    src.clip = {"music"};
    src.loop = true;
    src.volume = 0.6f;
    music.add<AudioSources>();
}

// The screen's router and key watcher; returns the router to bind buttons to.
inline ButtonController& buildRouter(rt::Object& root) {
    rt::Object& o = root.createChild("Router");
    o.add<EscapeEvent>();
    return o.add<ButtonController>();
}

// Binds a button's click to a router operation.
inline rt::Button& on(rt::Button& b, ButtonController& router, void (ButtonController::*op)()) {
    b.addListener([&router, op] { (router.*op)(); });
    return b;
}

}  // namespace scenes
