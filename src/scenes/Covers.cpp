#include "scenes/Covers.h"

namespace scenes {

void Covers::RemapReferences(const engine::Remapper& remap) {
    for (auto& node : covered) remap(node);
    for (auto& node : hidden_) remap(node);
}

void Covers::OnEnable() {
    hidden_.clear();
    for (auto& node : covered)
        if (node && node->ActiveSelf()) {
            node->SetActive(false);
            hidden_.push_back(node);
        }
}

// Only what it hid itself: a line hidden by something else stays hidden.
void Covers::OnDisable() {
    for (auto& node : hidden_)
        if (node) node->SetActive(true);
    hidden_.clear();
}

}  // namespace scenes
