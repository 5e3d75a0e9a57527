// The colours of the screen by what they show, all on the blue background:
// body text in bright white, prompts, titles and messages in yellow.
#pragma once

#include "textio/console.h"

namespace pellion {

enum class ColourRole { Prompt, Text, Title, Message };

inline constexpr int ScreenBackground = 1;  // blue
inline constexpr int KeepBackground = -1;

constexpr int foreground_of(ColourRole role) {
    return role == ColourRole::Text ? 15 : 14;
}

// The role's foreground from here on; the background stays.
inline void use_colour(Console& console, ColourRole role) {
    console.set_colour(foreground_of(role), KeepBackground);
}

}  // namespace pellion
