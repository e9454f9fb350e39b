// Calls by name (timed calls and plug-in messages), work handed over from other
// threads, and sprite lookup.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "EngineTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/engine/Resources.h"

namespace {

using core::LogCapture;
using core::LogLevel;
using engine::Engine;
using engine::Node;
using enginetest::kFrame;

// Records each call it receives, so the tests can compare order, arguments and frame numbers with
// what they asked for.
class AdsManager : public engine::ComponentOf<AdsManager> {
  public:
    std::vector<std::string> calls;
    // Static so that a test can still read it after the node, and this component with it, has been
    // destroyed.
    static inline int initializeCount = 0;  // survives the component
    void InitializeAds() {
        ++initializeCount;
        calls.push_back("InitializeAds@" + std::to_string(engine::World().FrameCount()));
    }
    void OnAdLoaded(const std::string& placement) { calls.push_back("OnAdLoaded " + placement); }
    void Again() {
        calls.push_back("Again");
        // The entry is added before the size is checked, so calls one and two schedule another and
        // the third ends the chain.
        if (calls.size() < 3) Invoke("Again", 0.5f);
    }

    const engine::MethodTable* Methods() const override {
        // Built on the first call and then shared by every instance, so the returned address stays
        // valid for the rest of the run.
        static const auto table = engine::MethodTableOf<AdsManager>()
                                      .Add("InitializeAds", &AdsManager::InitializeAds)
                                      .Add("OnAdLoaded", &AdsManager::OnAdLoaded)
                                      .Add("Again", &AdsManager::Again);
        return &table;
    }
};

// A second receiver on the same node that only knows one of the messages.
class Listener : public engine::ComponentOf<Listener> {
  public:
    std::vector<std::string> got;
    void OnAdLoaded(const std::string& placement) { got.push_back(placement); }
    const engine::MethodTable* Methods() const override {
        static const auto table =
            engine::MethodTableOf<Listener>().Add("OnAdLoaded", &Listener::OnAdLoaded);
        return &table;
    }
};

struct EngineCallsByName : ::testing::Test {
    enginetest::Journal journal;  // outlives the engine
    Engine engine;
    Node* node = nullptr;
    AdsManager* ads = nullptr;
    void SetUp() override {
        node = &engine.CreateNode("Ads");
        ads = &node->AddComponent<AdsManager>();
    }
};

TEST_F(EngineCallsByName, InvokeRunsOnceAfterTheDelayOnTheGameClock) {
    ads->Invoke("InitializeAds", 1.0f);
    // Stops one frame short of the delay, so the single frame that follows is the 60th and must be
    // the one that makes the call.
    engine.Advance(1.0 - kFrame);
    EXPECT_TRUE(ads->calls.empty());
    engine.Frame(kFrame);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"InitializeAds@60"}));
    // Five more seconds would show a call that wrongly repeats.
    engine.Advance(5);
    EXPECT_EQ(ads->calls.size(), 1u);

    // A method may schedule itself again.
    ads->calls.clear();
    ads->Invoke("Again", 0.5f);
    // The calls fall due about 0.5, 1 and 1.5 seconds in; the remaining time would reveal a
    // fourth.
    engine.Advance(3);
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"Again", "Again", "Again"}));
}

TEST_F(EngineCallsByName, CancelledOrDestroyedOwnersGetNoTimedCalls) {
    ads->Invoke("InitializeAds", 0.5f);
    ads->CancelInvoke();
    engine.Advance(1);
    EXPECT_TRUE(ads->calls.empty());

    // The count is shared by the whole process, so calls made in other tests have to be cleared
    // first.
    AdsManager::initializeCount = 0;
    ads->Invoke("InitializeAds", 0.5f);
    engine::Destroy(*node);
    // From here ads and node must not be used, which is why the checks go through the engine and
    // the static count.
    engine.Advance(1);  // the owner is gone before the call is due
    EXPECT_EQ(engine.Find("Ads"), nullptr);
    EXPECT_EQ(AdsManager::initializeCount, 0);
}

TEST_F(EngineCallsByName, MissingMethodsWarnNamingTheMethodAndTheNode) {
    LogCapture log;
    // The log is captured from before this call, so the test accepts the warning whether it comes
    // on scheduling or when the call is due.
    ads->Invoke("ShowBanner", 0.1f);
    engine.Advance(0.2);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "ShowBanner"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Ads"));

    // Without clearing, a warning from an earlier step could satisfy the next check.
    log.Clear();
    EXPECT_FALSE(node->SendMessage("OnRewarded", "coins"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "OnRewarded"));

    log.Clear();
    Node& plain = engine.CreateNode("Plain");
    plain.AddComponent<enginetest::Probe>(journal, "p");  // no table at all
    EXPECT_FALSE(plain.SendMessage("OnAdLoaded"));
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "Plain"));
}

TEST_F(EngineCallsByName, SendMessageReachesEveryComponentThatListsTheMethod) {
    Listener& listener = node->AddComponent<Listener>();
    // Both components list OnAdLoaded, so each must get the message with its argument; stopping at
    // the first receiver would leave listener.got empty.
    EXPECT_TRUE(node->SendMessage("OnAdLoaded", "interstitial"));
    EXPECT_EQ(ads->calls, (std::vector<std::string>{"OnAdLoaded interstitial"}));
    EXPECT_EQ(listener.got, (std::vector<std::string>{"interstitial"}));
    EXPECT_TRUE(ads->CallMethod("InitializeAds"));
    EXPECT_EQ(ads->calls.size(), 2u);
}

TEST(EngineMainThreadQueue, WorkPostedFromAnotherThreadRunsOnTheNextFrameOnTheMainThread) {
    Engine engine;
    std::vector<std::thread::id> ranOn;
    std::vector<int> order;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            engine::MainThread::Post([&, i] {
                ranOn.push_back(std::this_thread::get_id());
                order.push_back(i);
            });
    });
    // Joining first means all 100 pieces of work are queued before the frame, so one frame must
    // run them all, in posting order. The vectors need no lock, since only the posted work writes
    // to them and it runs on this thread.
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs before a frame
    EXPECT_FALSE(engine.MainThread().Empty());
    engine.Frame(kFrame);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (auto id : ranOn) EXPECT_EQ(id, std::this_thread::get_id());

    // Work posted while draining waits for the following frame.
    int second = 0;
    // The outer work runs in the first frame and posts the inner, which must wait for the second.
    // Work that keeps posting itself therefore cannot hold a frame up for ever.
    engine.MainThread().Post([&] { engine.MainThread().Post([&] { ++second; }); });
    engine.Frame(kFrame);
    EXPECT_EQ(second, 0);
    engine.Frame(kFrame);
    EXPECT_EQ(second, 1);
}

TEST(EngineMainThreadQueue, ManyPostersWhileTheMainThreadRunsFrames) {
    Engine engine;
    // Atomic because four workers raise it while the main thread reads it. ran can be a plain int,
    // as the posted work touches it only on the main thread.
    std::atomic<int> posted{0};
    int ran = 0;
    std::vector<std::thread> workers;
    for (int w = 0; w < 4; ++w)
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                engine.MainThread().Post([&] { ++ran; });
                // Raised after Post returns, so a total of 2000 (4 workers of 500) means that
                // everything is already in the queue.
                ++posted;
            }
        });
    while (posted.load() < 2000) engine.Frame(kFrame);
    for (auto& t : workers) t.join();
    // The loop may end with work queued after its last frame took its share; this frame runs what
    // is left.
    engine.Frame(kFrame);
    EXPECT_EQ(ran, 2000);
}

struct EngineSpriteFolder : ::testing::Test {
    std::filesystem::path folder;
    void SetUp() override {
        // The process id and test name keep test runs that go on at the same time out of each
        // other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("orderup-resources-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "sprites" / "ShopItems");
        std::ofstream(folder / "sprites" / "ShopItems" / "burger-0.svg") << "<svg/>";
        std::ofstream(folder / "sprites" / "logo.png") << "png";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(EngineSpriteFolder, FoundSpritesResolveAndAMissingOneWarnsOnce) {
    engine::EngineConfig config;
    config.assetsFolder = folder.string();
    Engine engine(config);
    // Starts after the engine is built, so only warnings from the lookups below are counted.
    LogCapture log;
    // Names are given relative to the sprites folder and without an extension; the lookup has to
    // find an .svg here and a .png for the logo.
    engine::Sprite burger = engine::LoadSprite("ShopItems/burger-0");
    EXPECT_FALSE(burger.Empty());
    EXPECT_EQ(burger.file, (folder / "sprites" / "ShopItems" / "burger-0.svg").string());
    EXPECT_EQ(engine::LoadSprite("logo").file, (folder / "sprites" / "logo.png").string());

    // A sprite may be asked for again and again, so three misses must leave one warning. Each
    // result is empty but keeps the path that was asked for.
    for (int i = 0; i < 3; ++i) {
        engine::Sprite missing = engine::LoadSprite("ShopItems/pizza-9");
        EXPECT_TRUE(missing.Empty());
        EXPECT_EQ(missing.resourcePath, "ShopItems/pizza-9");
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.ContainsAt(LogLevel::Warning, "ShopItems/pizza-9"));
}

}  // namespace
