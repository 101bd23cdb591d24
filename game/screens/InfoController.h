#pragma once
// The tutorial "InfoScreen": eleven pages with a row of dots, next and previous
// buttons, OK on the last page. Opened from a computer or local mode panel it
// is a lesson before the match, and OK reads "Play".
#include <string>

#include "draw/Picture.h"
#include "scene/Component.h"

namespace rt {
class Object;
}

class InfoController : public rt::Component {
public:
    static inline InfoController* _instance = nullptr;
    static constexpr int kPages = 11;

    rt::Object* OkBtn = nullptr;
    rt::Object* nextBtn = nullptr;
    rt::Object* prevBtn = nullptr;
    rt::Object* Pages = nullptr;
    rt::Object* PaginationDots = nullptr;
    rt::Picture selectedDot, unSelectedDot;
    bool isTutorial = false;

    void onScreenLoaded() override;
    void start() override;
    void onDestroy() override;

    // Shows page pageNum + 1, its dot and the buttons that page has.
    void SetupPages();
    // "NextButton" or "PrevButton": one page on or back, stopping at the ends.
    void OnScreenHandler(const std::string& btnName);
    int page() const { return pageNum; }
    // The screenName in front when the tutorial was loaded: the mode panel a lesson leads back into.
    const std::string& openedFrom() const { return openedFrom_; }

private:
    int pageNum = 0;
    std::string openedFrom_;
};
