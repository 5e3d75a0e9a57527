#include "textio/scripted_backend.h"

namespace pellion {

void ScriptedBackend::type(std::string_view text) {
    for (char c : text) events_.push_back(KeyEvent::character(static_cast<unsigned char>(c)));
}

KeyEvent ScriptedBackend::next_event() {
    ++key_waits_;
    // A test that waits for more keys than it typed would otherwise hang.
    if (events_.empty()) throw ScriptExhausted();
    const KeyEvent event = events_.front();
    events_.pop_front();
    return event;
}

}  // namespace pellion
