/*
 * Greedy word wrapping and shortening by length, counted in bytes. The wrapped lines are views
 * into the caller's text, so that text must outlive them.
 */
#include "textio/text_wrap.h"

namespace pellion {

std::vector<std::string_view> wrap_at_blanks(std::string_view text, std::size_t width) {
    const auto word_end = [text](std::size_t start) {
        const std::size_t blank = text.find(' ', start);
        return blank == std::string_view::npos ? text.size() : blank;
    };
    std::vector<std::string_view> lines;
    for (std::size_t start = text.find_first_not_of(' '); start != std::string_view::npos;) {
        std::size_t end = word_end(start);
        for (;;) {
            const std::size_t next = text.find_first_not_of(' ', end);
            // The width covers the blanks between words. With "aa bb cc" and width 5, "bb" ends at
            // 5 and fits, "cc" ends at 8 and starts the next line.
            if (next == std::string_view::npos || word_end(next) - start > width) break;
            end = word_end(next);
        }
        lines.push_back(text.substr(start, end - start));
        start = text.find_first_not_of(' ', end);
    }
    return lines;
}

std::string shortened_in_middle(std::string_view text, std::size_t width) {
    constexpr std::string_view Gap = "...";
    if (text.size() <= width) return std::string(text);
    if (width <= Gap.size()) return std::string(text.substr(0, width));
    const std::size_t kept = width - Gap.size();
    const std::size_t head = kept / 2;
    // An odd remainder favours the tail: width 10 keeps 7, 3 in front and 4 behind.
    const std::size_t tail = kept - head;
    return std::string(text.substr(0, head)) + std::string(Gap) +
           std::string(text.substr(text.size() - tail));
}

}  // namespace pellion
