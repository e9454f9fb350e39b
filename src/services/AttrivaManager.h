#pragma once
// Starts the install-attribution SDK once per launch with the game's API key. A
// scene-independent singleton of the first scene. The key is a secret: nothing here
// logs it, not even in part.

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace services {

class AttrivaManager final : public engine::ComponentOf<AttrivaManager> {
  public:
    static engine::Ref<AttrivaManager> Instance;

    // Set in the scene; empty or blank takes the deployment's default key.
    std::string APIKey;

    void InitAttriva();
    // The player has just turned "Share usage data" on: a launch that began with it off
    // starts the SDK now, once.
    void StartIfNotStarted();

  protected:
    void Awake() override;

  private:
    bool started_ = false;
};

}  // namespace services
