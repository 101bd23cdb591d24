#pragma once
// One reachable instance of a component type: the first one the loaded
// screens hold, or else one made on first use on an object of its own that
// survives screen changes. Once the app has begun to quit it hands out
// nothing, so that no object is made during shutdown.
//
// T names itself for the log and the made object: static constexpr
// std::string_view kTypeName ("EventManager") and kFullTypeName
// ("Comman.Utils.EventManager").
#include <string>

#include "core/Runtime.h"
#include "scene/Component.h"

namespace Comman::Utils {

template <class T>
class Singleton : public rt::Component {
public:
    static inline T* _instance = nullptr;
    static inline bool isQuit = false;

    // The one instance, or null once the app has begun to quit.
    static T* Instance(rt::Runtime& rt) {
        if (isQuit) {
            rt.log().info(std::string(T::kTypeName) + " object alread destroyed");
            return nullptr;
        }
        if (!_instance) _instance = rt.findComponent<T>();
        if (!_instance) {
            rt::Object& o = rt.root().createChild(std::string(T::kFullTypeName) + " (Sinleton)");
            o.setSurvivesScreenChange(true);
            _instance = &o.template add<T>();
        }
        return _instance;
    }

    // A new run (or a test) starts with no instance and not quitting.
    static void resetForRun() {
        _instance = nullptr;
        isQuit = false;
    }

    // A destroyed instance is never handed out again.
    void onDestroy() override {
        if (_instance == static_cast<T*>(this)) _instance = nullptr;
    }
    void onAppQuit() override { isQuit = true; }
    bool wantsStart() const override { return false; }
};

}  // namespace Comman::Utils
