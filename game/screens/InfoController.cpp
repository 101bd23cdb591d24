/*
 * Keeps one page number and redraws the tutorial from it. SetupPages() derives the buttons, the
 * visible page and the dots from pageNum, so a handler only moves the number and calls it. pageNum
 * counts from 0, while the children start at Page1 and dot1.
 */
#include "screens/InfoController.h"

#include "match/ContentEdits.h"
#include "scene/Image.h"
#include "scene/Object.h"
#include "session/GameObj.h"

void InfoController::onScreenLoaded() {
    // Read before start() writes screenName: where the tutorial was opened from.
    openedFrom_ = GameObj::screenName;
    isTutorial = openedFrom_ == "ComputerMode" || openedFrom_ == "LocalMode";
    content_edits::setText(OkBtn, "Text", isTutorial ? "Play" : "OK");
}

void InfoController::start() {
    _instance = this;
    GameObj::screenName = "InfoScreen";
    pageNum = 0;
    SetupPages();
}

void InfoController::onDestroy() {
    if (_instance == this) _instance = nullptr;
}

void InfoController::SetupPages() {
    const bool first = pageNum == 0, last = pageNum == kPages - 1;
    if (OkBtn) OkBtn->setActive(last);
    if (prevBtn) prevBtn->setActive(!first);
    if (nextBtn) nextBtn->setActive(!last);
    for (int p = 1; p <= kPages; ++p) {
        if (Pages)
            if (rt::Object* page = Pages->child("Page" + std::to_string(p))) page->setActive(p == pageNum + 1);
        if (PaginationDots)
            content_edits::setPicture(PaginationDots->child("dot" + std::to_string(p)), p == pageNum + 1 ? selectedDot : unSelectedDot);
    }
}

void InfoController::OnScreenHandler(const std::string& btnName) {
    // With 11 pages pageNum runs from 0 to 10: Next still moves from 9 to 10 and does nothing at
    // 10.
    if (btnName == "NextButton" && pageNum <= kPages - 2) ++pageNum;
    else if (btnName == "PrevButton" && pageNum >= 1) --pageNum;
    SetupPages();
}
