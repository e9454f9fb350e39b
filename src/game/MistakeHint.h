#pragma once
// A mistake takes the whole main item apart and keeps the sides, which no player guesses:
// the first mistake ever puts a short line on the ticket that says so, for a few seconds.
// Once per install (the preference key kMistakeRuleExplained). A level that ends while the
// line shows takes it away: a served order or a lost one has nothing to start again.

#include "platform/engine/Component.h"
#include "platform/engine/Node.h"
#include "platform/engine/Routine.h"

namespace game {

class MistakeHint final : public engine::ComponentOf<MistakeHint> {
  public:
    static constexpr const char* kText = "Start again from the bottom!";
    static constexpr float kSeconds = 3.5f;

    engine::Ref<engine::Node> line;  // on the ticket, hidden at rest

    // After each mistake that counted.
    void OnMistake();
    // Whether this install has been told already.
    static bool Explained();

    void RemapReferences(const engine::Remapper& remap) override;

  protected:
    void Update() override;

  private:
    engine::Routine HideLater();
};

}  // namespace game
