#pragma once
// One ad of the local ad package on the screen: a full-screen overlay above every
// scene, with the time left counting down and a close control. An interstitial can be
// closed once it has run; a rewarded video can be closed at any time, and earns its
// reward only when it has run to the end. Where nobody can tap (headless runs) the ad
// closes by itself once it has run.
//
// The overlay keeps its node across scene loads: the game asks for an interstitial
// just before it loads the next screen.

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Widgets.h"

namespace sdk {

enum class AdKind { Interstitial, Rewarded };

struct AdRun {
    AdKind kind = AdKind::Interstitial;
    double seconds = 3;           // how long the ad runs
    bool closesByItself = false;  // closes when it has run (headless)
    // Called once when the overlay closes: true when the ad ran to the end.
    std::function<void(bool ranToEnd)> onClosed;
};

class AdOverlay final : public engine::ComponentOf<AdOverlay> {
  public:
    // Canvas order of the overlay: above every screen and window of the game.
    static constexpr int kSortingOrder = 1000;

    // Builds the overlay as a persistent root of `world` and starts its clock.
    static AdOverlay& Open(engine::Engine& world, AdRun run);

    explicit AdOverlay(AdRun run = {}) : run_(std::move(run)) {}

    // The close control: the overlay goes and the package hears how far the ad ran.
    void Close();
    bool Closed() const { return closed_; }
    bool RanToEnd() const;
    double SecondsLeft() const;
    AdKind Kind() const { return run_.kind; }

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Update() override;

  private:
    void Build();
    void Refresh();
    std::string CountdownText() const;

    AdRun run_;
    double openedAt_ = 0;
    bool closed_ = false;
    engine::Ref<engine::Text> countdown_;
    engine::Ref<engine::Image> progress_;
    engine::Ref<engine::Node> close_;
};

}  // namespace sdk
