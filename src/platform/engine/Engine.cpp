#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/core/UtcClock.h"
#include "platform/device/DesktopDeviceActions.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Core.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Tween.h"

namespace engine {

namespace {
Engine* current = nullptr;
// Waits compare against the clock with a little slack, so that six frames of 1/60 s
// count as 0.1 s even though their float sum is a hair short.
constexpr double kTimeSlack = 1e-6;
}  // namespace

double RoutineClockNow() {
    return Engine::Current().Time();
}

Engine::Engine(EngineConfig config)
    : config_(std::move(config)),
      platform_(config_.platform),
      services_(config_.services),
      random_(config_.seed),
      tweens_(std::make_unique<TweenManager>()),
      events_(std::make_unique<EventSystem>()),
      resources_(std::make_unique<Resources>(config_.assetsFolder)),
      mainThread_(std::make_unique<MainThreadQueue>()),
      previous_(current) {
    current = this;
    pauseCount_->engine = this;
    if (!services_.device) {
        defaultDevice_ = std::make_unique<device::DesktopDeviceActions>();
        services_.device = defaultDevice_.get();
    }
    static const core::SystemUtcClock systemClock;
    if (!services_.clock) services_.clock = &systemClock;
    routines_.reserve(256);
    invokes_.reserve(32);
}

Engine::~Engine() {
    // Holds still alive (an ad package's) end with nothing to resume.
    pauseCount_->engine = nullptr;
    soundPaused_.Release();
    // Everything goes, persistent nodes included. Mark it all first, so that the
    // OnDisable/OnDestroy callbacks below can neither start routines nor schedule calls
    // on nodes that are about to be freed.
    pendingScene_ = -1;
    for (auto& root : sceneRoots_) root->MarkDestroyed();
    for (auto& root : persistentRoots_) root->MarkDestroyed();
    StopWorkOfDestroyed();
    auto scene = std::move(sceneRoots_);
    auto persistent = std::move(persistentRoots_);
    for (auto& root : scene) FinalizeDestroy(*root);
    for (auto& root : persistent) FinalizeDestroy(*root);
    // Whatever the callbacks still managed to start (on nodes they created) goes too.
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
    invokes_.clear();
    tweens_->KillAll();
    pendingDestroy_.clear();
    scene.clear();
    persistent.clear();
    // Engines normally end in the reverse order of their start; cope with any order.
    if (current == this) {
        current = previous_;
    } else {
        for (Engine* e = current; e; e = e->previous_)
            if (e->previous_ == this) {
                e->previous_ = previous_;
                break;
            }
    }
}

Engine& Engine::Current() {
    if (!current) throw std::logic_error("no engine is running");
    return *current;
}

bool Engine::HasCurrent() {
    return current != nullptr;
}

// ---- scenes ---------------------------------------------------------------

void Engine::RegisterScene(int buildIndex, SceneBuilder builder) {
    builders_[buildIndex] = std::move(builder);
}

bool Engine::HasScene(int buildIndex) const {
    return builders_.count(buildIndex) > 0;
}

void Engine::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        Log::Error("SceneManager -> no scene with build index " + std::to_string(buildIndex));
        return;
    }
    pendingScene_ = buildIndex;
}

void Engine::LoadSceneNow(int buildIndex) {
    if (!HasScene(buildIndex))
        throw std::invalid_argument("no scene with build index " + std::to_string(buildIndex));
    if (inFrame_ || building_) {
        // Freeing the scene now would pull the caller's own node out from under it.
        pendingScene_ = buildIndex;
        return;
    }
    BuildScene(buildIndex);
}

void Engine::BuildScene(int buildIndex) {
    auto it = builders_.find(buildIndex);
    pendingScene_ = -1;
    UnloadScene();
    activeScene_ = buildIndex;
    ++scenesBuilt_;
    events_->SceneLoaded();

    // Forgotten slots stay as null until the next compaction, so indices hold.
    size_t firstNew = components_.size();
    size_t firstPersistent = persistentRoots_.size();
    building_ = true;
    try {
        it->second(*this);
    } catch (...) {
        building_ = false;
        throw;
    }
    building_ = false;

    // Every Awake of the new scene before any Start, in tree order. Singletons move
    // their root to the persistent list while they wake, so walk a snapshot of the
    // roots the builder made (including the ones it marked persistent itself).
    std::vector<Ref<Node>> built;
    built.reserve(sceneRoots_.size() + persistentRoots_.size() - firstPersistent);
    for (auto& root : sceneRoots_) built.emplace_back(root.get());
    for (size_t i = firstPersistent; i < persistentRoots_.size(); ++i)
        built.emplace_back(persistentRoots_[i].get());
    for (auto& root : built)
        if (Node* n = root.Get()) WakeTree(*n);
    // Components the builder added to nodes that already existed (persistent ones).
    for (size_t i = firstNew; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c && !c->awoken_ && !c->destroyed_ && c->node_->ActiveInHierarchy()) AwakeAndEnable(*c);
    }
    RunStarts();
}

void Engine::UnloadScene() {
    for (auto& root : sceneRoots_) {
        if (!root->destroyed_) root->MarkDestroyed();
    }
    StopWorkOfDestroyed();
    auto roots = std::move(sceneRoots_);
    sceneRoots_.clear();
    for (auto& root : roots) FinalizeDestroy(*root);
    // After the callbacks, so that what they started on the scene goes too.
    tweens_->OnSceneUnloaded();
    roots.clear();
}

Node& Engine::CreateNode(std::string name) {
    sceneRoots_.push_back(std::make_unique<Node>(std::move(name)));
    return *sceneRoots_.back();
}

std::vector<std::unique_ptr<Node>>& Engine::RootsOf(const Node& node) {
    const Node* root = &node;
    while (root->Parent()) root = root->Parent();
    return root->persistent_ ? persistentRoots_ : sceneRoots_;
}

void Engine::DontDestroyOnLoad(Node& node) {
    Node& root = node.Root();
    if (root.persistent_) return;
    for (auto it = sceneRoots_.begin(); it != sceneRoots_.end(); ++it)
        if (it->get() == &root) {
            root.persistent_ = true;
            persistentRoots_.push_back(std::move(*it));
            sceneRoots_.erase(it);
            return;
        }
}

Node* Engine::FindWithTag(std::string_view tag) const {
    Node* found = nullptr;
    auto visit = [&](auto& self, Node& n) -> void {
        if (found || !n.ActiveSelf() || n.destroyed_) return;
        if (n.tag == tag) {
            found = &n;
            return;
        }
        for (int i = 0; i < n.ChildCount() && !found; ++i) self(self, *n.Child(i));
    };
    ForEachRoot([&](Node& root) { visit(visit, root); });
    return found;
}

Node* Engine::Find(std::string_view name) const {
    Node* found = nullptr;
    auto visit = [&](auto& self, Node& n) -> void {
        if (found || !n.ActiveSelf() || n.destroyed_) return;
        if (n.name == name) {
            found = &n;
            return;
        }
        for (int i = 0; i < n.ChildCount() && !found; ++i) self(self, *n.Child(i));
    };
    ForEachRoot([&](Node& root) { visit(visit, root); });
    return found;
}

// ---- destroy and instantiate ------------------------------------------------

void Engine::Destroy(Node& node) {
    if (node.destroyed_) return;
    node.MarkDestroyed();
    StopWorkOfDestroyed();
    pendingDestroy_.emplace_back(&node);
}

// A routine whose body is executing right now (it stopped itself, destroyed its own
// node, or a routine it started did) keeps its frame until it yields; the scheduler
// frees it then.
void Engine::StopEntry(RoutineEntry& r) {
    r.dead = true;
    if (r.handle && !r.handle.promise().running) {
        r.handle.destroy();
        r.handle = {};
    }
}

// Routines and timed calls stop the moment their owner is destroyed.
void Engine::StopWorkOfDestroyed() {
    for (auto& r : routines_)
        if (!r.dead && r.owner->destroyed_) StopEntry(r);
    for (auto& inv : invokes_)
        if (!inv.dead && inv.owner->destroyed_) inv.dead = true;
}

void Engine::StopRoutinesOfInactive() {
    for (auto& r : routines_)
        if (!r.dead && !r.owner->node_->ActiveInHierarchy()) StopEntry(r);
}

void Engine::ForgetComponents(Node& node) {
    for (auto& c : node.components_) {
        size_t i = c->listIndex_;
        if (i < components_.size() && components_[i] == c.get()) {
            components_[i] = nullptr;
            componentsDirty_ = true;
        }
    }
    for (auto& child : node.children_) ForgetComponents(*child);
}

void Engine::CompactComponents() {
    if (!componentsDirty_) return;
    size_t out = 0;
    for (size_t i = 0; i < components_.size(); ++i)
        if (Component* c = components_[i]) {
            c->listIndex_ = out;
            components_[out++] = c;
        }
    components_.resize(out);
    componentsDirty_ = false;
}

void Engine::FinalizeDestroy(Node& node) {
    // Nodes moved under a destroyed node after the call go with it.
    if (node.MarkDestroyed()) StopWorkOfDestroyed();
    // Callbacks first, for the whole subtree, while every node still exists.
    auto callbacks = [&](auto& self, Node& n) -> void {
        for (size_t i = 0; i < n.components_.size(); ++i) {
            Component& c = *n.components_[i];
            if (c.enabledState_) {
                c.enabledState_ = false;
                c.OnDisable();
            }
            if (c.awoken_) c.OnDestroy();
        }
        for (size_t i = 0; i < n.children_.size(); ++i) self(self, *n.children_[i]);
    };
    // The callbacks cannot start work on these components (they are marked), and what
    // they destroy elsewhere stops in Destroy; only children they added here need it.
    callbacks(callbacks, node);
    if (node.MarkDestroyed()) StopWorkOfDestroyed();
    ForgetComponents(node);
}

void Engine::FinishDestroys() {
    for (size_t i = 0; i < pendingDestroy_.size(); ++i) {
        Node* node = pendingDestroy_[i].Get();
        if (!node) continue;
        FinalizeDestroy(*node);
        // Re-read: callbacks may have destroyed the node's ancestors too.
        node = pendingDestroy_[i].Get();
        if (!node) continue;
        if (Node* parent = node->Parent()) {
            parent->DetachChild(node).reset();
        } else {
            auto& roots = RootsOf(*node);
            roots.erase(
                std::remove_if(roots.begin(), roots.end(),
                               [&](const std::unique_ptr<Node>& r) { return r.get() == node; }),
                roots.end());
        }
    }
    pendingDestroy_.clear();
}

void Engine::CopyTree(const Node& original, Node& copy, Remapper& remap,
                      std::vector<Component*>& copies) {
    remap.Add(&original, &copy);
    copy.tag = original.tag;
    copy.activeSelf_ = original.activeSelf_;
    copy.localPosition_ = original.localPosition_;
    copy.localScale_ = original.localScale_;
    copy.localEuler_ = original.localEuler_;
    copy.components_.reserve(original.components_.size());
    for (const auto& c : original.components_) {
        if (c->destroyed_) continue;
        std::unique_ptr<Component> clone = c->Clone();
        Component& ref = *clone;
        remap.Add(c.get(), &ref);
        ref.node_ = &copy;
        if (c.get() == original.rect_) copy.rect_ = static_cast<RectTransform*>(&ref);
        if (original.canvas_ && c.get() == static_cast<const Component*>(original.canvas_))
            copy.canvas_ = static_cast<Canvas*>(&ref);
        copy.components_.push_back(std::move(clone));
        copies.push_back(&ref);
    }
    copy.children_.reserve(original.children_.size());
    for (const auto& child : original.children_) {
        if (child->destroyed_) continue;
        auto childCopy = std::make_unique<Node>(child->name);
        Node& childRef = *childCopy;
        childCopy->parent_ = &copy;
        copy.children_.push_back(std::move(childCopy));
        CopyTree(*child, childRef, remap, copies);
    }
}

Node& Engine::Instantiate(const Node& original, Node* parent) {
    auto copy = std::make_unique<Node>(original.name);
    Node& ref = *copy;
    if (parent) {
        parent->InsertChild(std::move(copy), parent->ChildCount());
    } else {
        sceneRoots_.push_back(std::move(copy));
    }
    // A component's RemapReferences could instantiate in turn; only the outermost
    // copy uses the shared scratch space.
    Remapper localMap;
    std::vector<Component*> localList;
    bool outer = !copying_;
    Remapper& remap = outer ? copyMap_ : localMap;
    std::vector<Component*>& copies = outer ? copyList_ : localList;
    copying_ = true;
    remap.Clear();
    copies.clear();
    CopyTree(original, ref, remap, copies);
    for (Component* c : copies) c->RemapReferences(remap);
    components_.reserve(components_.size() + copies.size());
    for (Component* c : copies) {
        c->listIndex_ = components_.size();
        components_.push_back(c);
    }
    copies.clear();
    if (outer) copying_ = false;
    if (!building_ && ref.ActiveInHierarchy()) WakeTree(ref);
    return ref;
}

// ---- lifecycle --------------------------------------------------------------

void Engine::OnComponentAttached(Component& component) {
    component.listIndex_ = components_.size();
    components_.push_back(&component);
    if (building_) return;
    if (component.node_->ActiveInHierarchy()) AwakeAndEnable(component);
}

void Engine::AwakeAndEnable(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (c.destroyed_ || !c.node_->ActiveInHierarchy()) return;
    if (c.enabled_ && !c.enabledState_) {
        c.enabledState_ = true;
        if (!c.started_) startsPending_ = true;
        c.OnEnable();
    }
}

void Engine::WakeTree(Node& node) {
    if (!node.activeSelf_ || node.destroyed_) return;
    for (size_t i = 0; i < node.components_.size(); ++i) {
        // An Awake may switch its node (or an ancestor) off or destroy it: the rest of
        // the node then waits for its activation, or never wakes.
        if (node.destroyed_ || !node.ActiveInHierarchy()) return;
        AwakeAndEnable(*node.components_[i]);
    }
    for (size_t i = 0; i < node.children_.size(); ++i) WakeTree(*node.children_[i]);
}

void Engine::OnActivated(Node& node) {
    if (building_) return;
    WakeTree(node);
}

void Engine::OnDeactivated(Node& node) {
    if (building_) return;
    auto visit = [&](auto& self, Node& n) -> void {
        for (size_t i = 0; i < n.components_.size(); ++i) {
            Component& c = *n.components_[i];
            if (c.enabledState_) {
                c.enabledState_ = false;
                c.OnDisable();
            }
        }
        for (size_t i = 0; i < n.children_.size(); ++i)
            if (n.children_[i]->activeSelf_) self(self, *n.children_[i]);
    };
    visit(visit, node);
    // One pass over the routines rather than one per component of the branch.
    StopRoutinesOfInactive();
}

void Engine::OnComponentEnabledChanged(Component& c) {
    if (building_ || !c.node_->ActiveInHierarchy()) return;
    if (c.enabled_) {
        AwakeAndEnable(c);
    } else if (c.enabledState_) {
        c.enabledState_ = false;
        c.OnDisable();
    }
}

void Engine::RunStarts() {
    if (!startsPending_) return;
    startsPending_ = false;  // set again by anything enabled while the Starts run
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (!c || c->started_ || !c->awoken_ || !c->enabledState_ || c->destroyed_) continue;
        c->started_ = true;
        c->Start();
    }
}

void Engine::RunUpdates() {
    size_t count = components_.size();  // components added now update from the next frame
    for (size_t i = 0; i < count; ++i) {
        Component* c = components_[i];
        if (!c || !c->started_ || !c->enabledState_ || c->destroyed_) continue;
        c->Update();
    }
}

// ---- routines and timed calls -------------------------------------------------

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle h = routine.Release();
    if (!h) return 0;
    if (owner.destroyed_ || !owner.node_ || !owner.node_->ActiveInHierarchy()) {
        // Like a routine on an inactive object: it never runs.
        Log::Warning("StartCoroutine -> " + (owner.node_ ? owner.node_->name : std::string("?")) +
                     " is inactive; the routine does not run");
        h.destroy();
        return 0;
    }
    RoutineId id = nextRoutineId_++;
    // Entries are only ever appended while routines run (the sweep happens at the end
    // of RunRoutines), so this index stays valid across the nested starts below.
    size_t index = routines_.size();
    routines_.push_back({id, &owner, h, false, frameCount_});
    // Run up to the first wait now.
    h.promise().running = true;
    h.promise().RunChain();
    h.promise().running = false;
    FinishRoutineStep(index, h);
    return id;
}

// After a routine's body ran up to a wait (or to its end): free the frame if it is done,
// failed or was stopped meanwhile, and pass a failure on to the caller.
void Engine::FinishRoutineStep(size_t index, Routine::Handle h) {
    RoutineEntry& entry = routines_[index];
    entry.yieldedIn = frameCount_;
    std::exception_ptr error = h.promise().error;
    if (entry.dead || h.done() || error) {
        entry.dead = true;
        h.destroy();
        entry.handle = {};
    }
    if (error) std::rethrow_exception(error);
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& r : routines_)
        if (r.id == id && !r.dead) StopEntry(r);
}

bool Engine::RoutineRunning(RoutineId id) const {
    return id != 0 && std::any_of(routines_.begin(), routines_.end(),
                                  [id](const RoutineEntry& r) { return r.id == id && !r.dead; });
}

void Engine::StopRoutines(const Component& owner) {
    for (auto& r : routines_)
        if (r.owner == &owner && !r.dead) StopEntry(r);
}

size_t Engine::RunningRoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](const RoutineEntry& r) { return !r.dead; }));
}

void Engine::RunRoutines() {
    // Routines started from here ran up to their first wait already; they wait for the next frame.
    size_t count = routines_.size();
    bool anyDead = false;
    for (size_t i = 0; i < count; ++i) {
        if (routines_[i].dead) {
            anyDead = true;
            continue;
        }
        Routine::Handle h = routines_[i].handle;
        // While a child routine waits, its wait is the chain's.
        detail::RoutineState& waiting = h.promise().Innermost();
        // A wait never ends in the frame it began in, however short: the clock's slack
        // would otherwise let NextFrame or Wait(0) from Start, Update or a click resume
        // straight away.
        if (routines_[i].yieldedIn >= frameCount_ || waiting.wakeTime > time_ + kTimeSlack)
            continue;
        h.promise().running = true;
        h.promise().RunChain();
        h.promise().running = false;
        FinishRoutineStep(i, h);  // the vector may have grown meanwhile: index, not reference
        anyDead = anyDead || routines_[i].dead;
    }
    if (anyDead)
        routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                       [](const RoutineEntry& r) { return r.dead; }),
                        routines_.end());
}

void Engine::InvokeLater(Component& owner, std::string method, double delay) {
    if (owner.destroyed_) return;  // it would never be called
    invokes_.push_back({&owner, std::move(method), time_ + delay, false});
}

void Engine::CancelInvokes(const Component& owner) {
    for (auto& inv : invokes_)
        if (inv.owner == &owner) inv.dead = true;
}

void Engine::RunInvokes() {
    if (invokes_.empty()) return;
    size_t count = invokes_.size();
    for (size_t i = 0; i < count; ++i) {
        if (invokes_[i].dead || invokes_[i].due > time_ + kTimeSlack) continue;
        invokes_[i].dead = true;
        Component* owner = invokes_[i].owner;
        std::string method = invokes_[i].method;
        if (!owner->destroyed_) owner->CallMethod(method);
    }
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(),
                                  [](const InvokeEntry& e) { return e.dead; }),
                   invokes_.end());
}

// ---- the frame ----------------------------------------------------------------

GamePause Engine::Pause() {
    if (pauseCount_->holds++ == 0) soundPaused_ = audio::AudioPause(services_.audio);
    return GamePause(pauseCount_);
}

void Engine::PauseEnded() {
    soundPaused_.Release();
}

void GamePause::Release() {
    std::shared_ptr<detail::PauseCount> count = std::exchange(count_, nullptr);
    if (!count) return;
    if (--count->holds == 0 && count->engine) count->engine->PauseEnded();
}

void Engine::Frame(double deltaSeconds) {
    const bool paused = Paused();
    unscaledTime_ += deltaSeconds;
    unscaledDeltaTime_ = static_cast<float>(deltaSeconds);
    if (!paused) time_ += deltaSeconds;
    deltaTime_ = paused ? 0.0f : static_cast<float>(deltaSeconds);
    ++frameCount_;

    struct FrameScope {
        bool& flag;
        explicit FrameScope(bool& f) : flag(f) { flag = true; }
        ~FrameScope() { flag = false; }
    } scope(inFrame_);

    mainThread_->Drain();
    events_->ProcessInput(*this);
    RunStarts();
    RunUpdates();
    // The pause as the frame began: an ad that closes in this frame's Update lets the
    // scene go on from the next frame, with its clock where it stood.
    if (!paused) {
        RunRoutines();
        RunInvokes();
        tweens_->Update(deltaTime_);
    }
    FinishDestroys();
    CompactComponents();
    if (pendingScene_ >= 0) {
        BuildScene(pendingScene_);
        // What the new scene destroyed while waking (a second singleton) goes with this frame.
        FinishDestroys();
        CompactComponents();
    }
}

void Engine::Advance(double seconds, double frameSeconds) {
    long frames = std::lround(seconds / frameSeconds);
    for (long i = 0; i < frames; ++i) Frame(frameSeconds);
}

}  // namespace engine
