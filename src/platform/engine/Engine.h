#pragma once
// The running world: the scenes and their nodes, the lifecycle of components,
// the frame loop, the clock, routines and timed calls, and the services the
// game reaches through it (tweens, input, resources, device facts).
//
// One frame: main-thread queue -> input -> Start/Update -> routines due -> timed
// calls -> tweens -> deferred destroys -> pending scene load (and what the new
// scene destroyed while waking). Drawing happens outside.
//
// Paused (see GamePause), a frame still runs the queue, input, Start and Update (with
// a DeltaTime of 0) and the destroys and scene loads; the scene's clock, its routines,
// timed calls and tweens stand still.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioPause.h"
#include "platform/engine/Core.h"
#include "platform/engine/GamePause.h"
#include "platform/engine/Node.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Services.h"

namespace engine {

class TweenManager;
class EventSystem;
class Resources;

struct EngineConfig {
    std::string assetsFolder = "assets";
    PlatformInfo platform;
    PlatformServices services;
    uint64_t seed = 0;  // 0: seeded from the clock
};

class Engine {
  public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this run (the last one constructed and still alive).
    static Engine& Current();
    static bool HasCurrent();

    // Scenes, by build index.
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(int buildIndex, SceneBuilder builder);
    bool HasScene(int buildIndex) const;
    // Loads at the end of the current frame.
    void LoadScene(int buildIndex);
    // Loads at once (start-up and tests): unloads the current scene, builds, wakes and starts.
    // Called from inside a frame (a component, routine or tween) it waits for the end of
    // that frame like LoadScene, because the caller's own node is about to be freed.
    void LoadSceneNow(int buildIndex);
    int ActiveSceneIndex() const { return activeScene_; }
    int PendingSceneIndex() const { return pendingScene_; }
    // Scenes built so far: changes with every load, the same scene's again included.
    uint64_t ScenesBuilt() const { return scenesBuilt_; }

    // Nodes
    Node& CreateNode(std::string name);  // a root of the active scene
    void DontDestroyOnLoad(Node& node);
    void Destroy(Node& node);  // takes effect at the end of the frame
    // Deep-copies `original` (nodes and components) as the last child of `parent`
    // (nullptr: a scene root). References inside the copy point at the copies.
    Node& Instantiate(const Node& original, Node* parent);
    Node* FindWithTag(std::string_view tag) const;
    Node* Find(std::string_view name) const;  // first active node of that name
    const std::vector<std::unique_ptr<Node>>& SceneRoots() const { return sceneRoots_; }
    const std::vector<std::unique_ptr<Node>>& PersistentRoots() const { return persistentRoots_; }
    // Scene roots, then persistent roots: the order in which they are drawn.
    template <class F>
    void ForEachRoot(F&& f) const {
        for (const auto& r : sceneRoots_) f(*r);
        for (const auto& r : persistentRoots_) f(*r);
    }

    // The frame loop
    void Frame(double deltaSeconds);
    // Runs whole frames of `frameSeconds` until `seconds` of game time have passed (tests).
    void Advance(double seconds, double frameSeconds = 1.0 / 60.0);
    // The scene's clock: stands still while the game is paused.
    double Time() const { return time_; }
    float DeltaTime() const { return deltaTime_; }
    // The clock of every frame run, paused or not: what runs over a paused game (an ad's
    // countdown) counts on it.
    double UnscaledTime() const { return unscaledTime_; }
    float UnscaledDeltaTime() const { return unscaledDeltaTime_; }
    uint64_t FrameCount() const { return frameCount_; }

    // Pauses the game until the hold is released (see GamePause): an ad on the screen,
    // the window hidden. The first hold also pauses the game's sound.
    GamePause Pause();
    bool Paused() const { return pauseCount_->holds > 0; }

    // Services
    TweenManager& Tweens() { return *tweens_; }
    EventSystem& Events() { return *events_; }
    Resources& Assets() { return *resources_; }
    // Work from other threads: a worker is handed this queue when it is built (never
    // through Current(), which a worker thread must not read) and posts to it; the work
    // runs at the start of the next frame.
    MainThreadQueue& MainThread() { return *mainThread_; }
    Platform& Device() { return platform_; }
    const Platform& Device() const { return platform_; }
    // The platform services of this run (see Services.h); tests may swap one in place.
    PlatformServices& Services() { return services_; }
    Random& Rng() { return random_; }

    // Lifecycle hooks used by Node and Component.
    void OnComponentAttached(Component& component);
    void OnActivated(Node& node);
    void OnDeactivated(Node& node);
    void OnComponentEnabledChanged(Component& component);
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);  // with the children it awaits; an old id stops nothing
    bool RoutineRunning(RoutineId id) const;
    void StopRoutines(const Component& owner);
    void InvokeLater(Component& owner, std::string method, double delay);
    void CancelInvokes(const Component& owner);
    size_t RunningRoutineCount() const;
    bool IsBuilding() const { return building_; }
    std::vector<std::unique_ptr<Node>>& RootsOf(const Node& root);

  private:
    friend class GamePause;
    void PauseEnded();

    struct RoutineEntry {
        RoutineId id;
        Component* owner;
        Routine::Handle handle;  // the routine started; the children it awaits hang off it
        bool dead;
        uint64_t yieldedIn;  // the frame of its last wait: it resumes in a later one
    };
    struct InvokeEntry {
        Component* owner;
        std::string method;
        double due;
        bool dead;
    };

    void BuildScene(int buildIndex);
    void AwakeAndEnable(Component& component);
    void WakeTree(Node& node);
    void RunStarts();
    void RunUpdates();
    void RunRoutines();
    void RunInvokes();
    void FinishDestroys();
    void FinalizeDestroy(Node& node);
    void ForgetComponents(Node& node);
    void CompactComponents();
    void StopWorkOfDestroyed();
    void StopRoutinesOfInactive();
    void StopEntry(RoutineEntry& entry);
    void FinishRoutineStep(size_t index, Routine::Handle h);
    void UnloadScene();
    void CopyTree(const Node& original, Node& copy, Remapper& remap,
                  std::vector<Component*>& copies);

    EngineConfig config_;
    Platform platform_;
    PlatformServices services_;
    std::unique_ptr<device::DeviceActions> defaultDevice_;
    Random random_;
    std::unique_ptr<TweenManager> tweens_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<Resources> resources_;
    std::unique_ptr<MainThreadQueue> mainThread_;
    Engine* previous_ = nullptr;

    std::map<int, SceneBuilder> builders_;
    int activeScene_ = -1;
    int pendingScene_ = -1;
    uint64_t scenesBuilt_ = 0;
    bool building_ = false;

    std::vector<std::unique_ptr<Node>> sceneRoots_;
    std::vector<std::unique_ptr<Node>> persistentRoots_;
    std::vector<Component*> components_;  // every attached component, in order of attachment
    bool componentsDirty_ = false;
    bool startsPending_ = false;  // some enabled component has not had its Start yet
    bool inFrame_ = false;
    std::vector<Ref<Node>> pendingDestroy_;

    // Reused by Instantiate so copying a subtree does not build a new table each time.
    Remapper copyMap_;
    std::vector<Component*> copyList_;
    bool copying_ = false;

    std::vector<RoutineEntry> routines_;
    RoutineId nextRoutineId_ = 1;
    std::vector<InvokeEntry> invokes_;

    double time_ = 0;
    float deltaTime_ = 0;
    double unscaledTime_ = 0;
    float unscaledDeltaTime_ = 0;
    uint64_t frameCount_ = 0;

    std::shared_ptr<detail::PauseCount> pauseCount_ = std::make_shared<detail::PauseCount>();
    audio::AudioPause soundPaused_;
};

// Short forms for game code.
inline Engine& World() {
    return Engine::Current();
}
inline void LoadScene(int buildIndex) {
    Engine::Current().LoadScene(buildIndex);
}
inline int ActiveSceneIndex() {
    return Engine::Current().ActiveSceneIndex();
}
inline void Destroy(Node& node) {
    Engine::Current().Destroy(node);
}
inline void DontDestroyOnLoad(Node& node) {
    Engine::Current().DontDestroyOnLoad(node);
}
inline Node& Instantiate(const Node& original, Node* parent) {
    return Engine::Current().Instantiate(original, parent);
}
inline PlatformServices& Services() {
    return Engine::Current().Services();
}
inline float DeltaTime() {
    return Engine::Current().DeltaTime();
}
inline Node* FindWithTag(std::string_view tag) {
    return Engine::Current().FindWithTag(tag);
}

}  // namespace engine
