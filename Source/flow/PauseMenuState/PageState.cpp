/*
 * Shows the object made from file_ until a click. Enter creates it and lays its texts out again; a
 * trigger seen in Update raises backRequested_, which opens the edge added in SetUp; Exit destroys
 * the object and lowers the flag.
 */
#include "flow/PauseMenuState/PageState.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/Connector.h"
#include "core/GameObject.h"
#include "flow/PauseMenu.h"
#include "rendering/Text.h"

namespace Vantorin::PauseMenuState {

PageState::~PageState() {
    Exit();
}

void PageState::SetUp() {
    AddEdgeWhile(backRequested_, PauseMenu::kPauseScreen);
}

void PageState::LayOutPage(GameObject* page) {
    if (page == nullptr) return;
    std::vector<GameObject*> parts = {page};
    if (const Connector* connector = page->GetComponent<Connector>())
        for (const Connector::Connection& owned : connector->GetOwned())
            if (GameObject* part = owned.object_.Get()) parts.push_back(part);
    for (GameObject* part : parts) {
        Text* text = part->GetComponent<Text>();
        if (text == nullptr) continue;
        // Must be a copy, since the text is emptied before the lines are set again.
        const std::string lines = text->GetText();
        text->SetText("");
        text->SetText(lines, true);
        // The limit is only ever raised: with 120 letters, 40 becomes 120 and 200 stays.
        text->letterLimit_ = std::max(text->letterLimit_, uint32_t(text->GetLetters().size()));
    }
}

void PageState::Enter() {
    screen_ = Create(file_);
    LayOutPage(screen_.Get());
}

// The click that opened the page was triggered in an earlier frame.
void PageState::Update() {
    if (!PauseMenu::SelectTriggered()) return;
    PlaySound("Back");
    backRequested_ = true;
}

void PageState::Exit() {
    if (screen_.IsValid()) Destroy(screen_);
    backRequested_ = false;
}

}  // namespace Vantorin::PauseMenuState
