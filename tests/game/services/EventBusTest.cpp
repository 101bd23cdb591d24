// The event bus and its singleton base.
#include <gtest/gtest.h>

#include "LudoTesting.h"
#include "services/events/EventManager.h"

namespace {

using Comman::Utils::EventManager;
using Event = EventManager::EventName;

class EventBusTest : public ::testing::Test {
protected:
    ludo::testing::TestGame game;
    // Asks for the instance on each use, so the first call in a test is what creates the manager.
    // It dereferences the result, so it must not be used after the game has quit.
    EventManager& bus() { return *EventManager::Instance(game.runtime()); }
};

TEST_F(EventBusTest, DispatchWithoutListenersWarnsWithTheEventsNameAndCallsNothing) {
    bool called = false;
    bus().AddListener(Event::StartGame, [&](const auto&) { called = true; });
    bus().DispatchEvent(Event::RewardWin, {});
    EXPECT_FALSE(called);  // listeners of one event are never called for another
    EXPECT_TRUE(game.logs().contains("EventManager does not contain RewardWin event."));
}

TEST_F(EventBusTest, ListenersRunInTheOrderAddedWithTheSameArguments) {
    std::vector<std::string> calls;
    // The cast throws unless the argument holds exactly a std::string, which is why the dispatch
    // below wraps its literal; a bare "x" would arrive as a const char*.
    bus().AddListener(Event::RewardWin, [&](const std::vector<std::any>& a) { calls.push_back("first " + std::any_cast<std::string>(a.at(0))); });
    bus().AddListener(Event::RewardWin, [&](const std::vector<std::any>& a) { calls.push_back("second " + std::any_cast<std::string>(a.at(0))); });
    bus().DispatchEvent(Event::RewardWin, {std::string("x")});
    EXPECT_EQ(calls, (std::vector<std::string>{"first x", "second x"}));
}

TEST_F(EventBusTest, RemoveListenerRemovesEveryListenerAndASecondRemovalWarns) {
    int calls = 0;
    bus().AddListener(Event::PlaySound, [&](const auto&) { ++calls; });
    bus().AddListener(Event::PlaySound, [&](const auto&) { ++calls; });
    // Removal goes by event and names no listener, so one caller's removal also drops what others
    // have added for that event.
    bus().RemoveListener(Event::PlaySound);
    EXPECT_FALSE(game.logs().contains("EventManager does not contain"));
    bus().DispatchEvent(Event::PlaySound, {});
    EXPECT_EQ(calls, 0);
    // The dispatch above ran without listeners and can write the same warning, so the log is
    // emptied to make sure the line found next comes from the second removal.
    game.logs().clear();
    bus().RemoveListener(Event::PlaySound);
    EXPECT_TRUE(game.logs().contains("EventManager does not contain PlaySound event."));
}

TEST_F(EventBusTest, FirstRequestMakesOneSurvivingObjectAndLaterRequestsReturnIt) {
    EventManager* first = EventManager::Instance(game.runtime());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().name(), "Comman.Utils.EventManager (Sinleton)");
    EXPECT_TRUE(first->object().survivesScreenChange());
    // Changing the screen would take an ordinary object with it; the same pointer afterwards shows
    // that the manager lived on.
    ASSERT_TRUE(game.loadScreen("IntroScreen"));
    EXPECT_EQ(EventManager::Instance(game.runtime()), first);
    int made = 0;
    // Each comparison adds 1 for a match, so a second manager made after the screen change would
    // give 2.
    for (size_t i = 0; i < game.runtime().root().childCount(); ++i)
        made += game.runtime().root().childAt(i).name() == "Comman.Utils.EventManager (Sinleton)";
    EXPECT_EQ(made, 1);
}

TEST_F(EventBusTest, AManagerInTheScreenIsFoundAndNothingIsMade) {
    EventManager* placed = nullptr;
    game.screens().add("WithBus", [&](rt::Runtime&, rt::Object& root) { placed = &root.createChild("Bus").add<EventManager>(); });
    ASSERT_TRUE(game.loadScreen("WithBus"));
    // The search comes before the making: a manager already in the screen is used as it is,
    // without the special name and without being set to survive the screen.
    EXPECT_EQ(EventManager::Instance(game.runtime()), placed);
    EXPECT_EQ(placed->object().name(), "Bus");
    EXPECT_FALSE(placed->object().survivesScreenChange());
    EXPECT_EQ(game.runtime().root().child("Comman.Utils.EventManager (Sinleton)"), nullptr);
}

TEST_F(EventBusTest, AfterQuitInstanceHandsOutNothingAndSaysSo) {
    // The manager has to exist before the quit, since the message checked below is about one
    // already destroyed.
    ASSERT_NE(EventManager::Instance(game.runtime()), nullptr);
    game.runtime().sendAppQuit();
    // Callers that run during shutdown must expect null here.
    EXPECT_EQ(EventManager::Instance(game.runtime()), nullptr);
    EXPECT_TRUE(game.logs().contains("EventManager object alread destroyed"));
}

}  // namespace
