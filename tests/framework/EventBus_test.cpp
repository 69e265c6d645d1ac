/*
 * Pins down who hears an event when the bus's listener lists change between posts or in the middle
 * of one. Listeners append their names to the shared gCalls, so the order and number of calls can
 * be compared as a list; tests that post twice clear it in between. The fixture resets the
 * singletons and gCalls before it fetches the bus, and Coin() builds equal subscriptions on
 * demand, which is how a test removes what it added earlier.
 */
#include "framework/Jellomo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;
using framework::GameEvent;
using framework::OnEvent;
using Jellomo::EventManager;

namespace {

std::vector<std::string> gCalls;

struct Listener : Component {
    TWINRUN_COMPONENT("Test.Listener")
public:
    explicit Listener(std::string n = "L") : name(std::move(n)) {}
    std::string name;
    bool removeSelf = false;
    // Drops the event's whole list, the running entry included, and then subscribes Other, which
    // lands in a new list.
    bool removeEvent = false;
    void OnCoin(GameEvent type, Component*, const void*) {
        gCalls.push_back(name);
        // A freshly bound OnEvent finds the stored one because the two compare equal by target and
        // method.
        if (removeSelf) EventManager::Instance()->RemoveEvent(type, OnEvent::Bind<&Listener::OnCoin>(this));
        if (removeEvent) {
            EventManager::Instance()->RemoveEvent(type);
            EventManager::Instance()->AddListener(type, OnEvent::Bind<&Listener::Other>(this));
        }
    }
    void Other(GameEvent, Component*, const void*) { gCalls.push_back(name + ".other"); }
};

struct EventBusTest : ::testing::Test {
    EventBusTest() {
        framework::ResetSingletons();
        gCalls.clear();
        // Both callbacks just return true, so LoadScene takes any name and no content files are
        // needed.
        world.SetSceneSource({[](std::string_view) { return true; }, [](World&, Scene&) { return true; }});
        bus = EventManager::Instance();
    }
    ~EventBusTest() override { framework::ResetSingletons(); }
    Listener* Make(const char* name) { return world.CreateObject(name)->AddComponent<Listener>(name); }
    static OnEvent Coin(Listener* l) { return OnEvent::Bind<&Listener::OnCoin>(l); }
    World world;
    EventManager* bus = nullptr;
};

TEST_F(EventBusTest, RemovingTheWholeEventDuringAPostFinishesThatPost) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    a->removeEvent = true;
    bus->AddListener(GameEvent::OnCoinChange, Coin(a));
    bus->AddListener(GameEvent::OnCoinChange, Coin(b));
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "b"})) << "the post walks the list it began with";
    gCalls.clear();
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a.other"})) << "the next post sees only what was added since";
}

TEST_F(EventBusTest, ListenersCompareByTargetAndMethod) {
    Listener* a = Make("a");
    Listener* b = Make("b");
    EXPECT_EQ(Coin(a), Coin(a));
    EXPECT_FALSE(Coin(a) == Coin(b));
    EXPECT_FALSE(Coin(a) == OnEvent::Bind<&Listener::Other>(a));
}

TEST_F(EventBusTest, AddingTwiceCallsTwiceAndOneRemovalLeavesOne) {
    Listener* a = Make("a");
    bus->AddListener(GameEvent::OnCoinChange, Coin(a));
    bus->AddListener(GameEvent::OnCoinChange, Coin(a));
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "a"}));
    bus->RemoveEvent(GameEvent::OnCoinChange, Coin(a));
    gCalls.clear();
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a"}));
}

TEST_F(EventBusTest, RemovingTheWholeEventDropsEveryonesListeners) {
    bus->AddListener(GameEvent::OnCoinChange, Coin(Make("a")));
    bus->AddListener(GameEvent::OnCoinChange, Coin(Make("b")));
    bus->RemoveEvent(GameEvent::OnCoinChange);
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnCoinChange));
}

TEST_F(EventBusTest, AListenerRemovingItselfMakesTheNextOneMissThisPostOnly) {
    Listener* a = Make("a");
    a->removeSelf = true;
    bus->AddListener(GameEvent::OnCoinChange, Coin(a));
    bus->AddListener(GameEvent::OnCoinChange, Coin(Make("b")));
    bus->AddListener(GameEvent::OnCoinChange, Coin(Make("c")));
    // Removing one listener changes the list being walked: once a is out, b moves into the place
    // already passed and the post goes on to c. Removing the whole event leaves the running post
    // its list instead.
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"a", "c"}));
    gCalls.clear();
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"b", "c"}));
}

TEST_F(EventBusTest, DestroyedSubscribersAreNeverReachedAndSingleLoadsPrune) {
    world.LoadScene("Game", LoadMode::Single);
    world.Frame(1 / 60.f);
    Listener* gone = Make("gone");
    Listener* kept = Make("kept");
    // Persistent, so the single load further down leaves kept alive and its subscription in the
    // list.
    world.MarkPersistent(kept->Owner());
    bus->AddListener(GameEvent::OnCoinChange, Coin(gone));
    // gone is the only listener here, so pruning it must take the entry with it, while
    // OnCoinChange keeps its entry for kept.
    bus->AddListener(GameEvent::OnLevelStart, Coin(gone));
    bus->AddListener(GameEvent::OnCoinChange, Coin(kept));
    world.Destroy(&gone->Owner());
    world.Frame(1 / 60.f);
    // The frame before this lets the destruction go through; the post must then skip gone, though
    // nobody unsubscribed it.
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"kept"}));

    world.LoadScene("Game", LoadMode::Single);
    world.Frame(1 / 60.f);
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnLevelStart));
    EXPECT_EQ(bus->ListenerCount(GameEvent::OnCoinChange), 1u);
}

TEST_F(EventBusTest, PostingWithoutListenersDoesNothing) {
    bus->PostNotification(GameEvent::OnCoinChange);
    EXPECT_TRUE(gCalls.empty());
    // Removing from an event nobody subscribed to must not create an empty entry as a side effect.
    bus->RemoveEvent(GameEvent::OnPreviewCoin, Coin(Make("a")));
    EXPECT_FALSE(bus->HasEntry(GameEvent::OnPreviewCoin));
}

}  // namespace
