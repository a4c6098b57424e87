// The text the typing benchmark types, also typed by the tests that compare
// what the builds send for it.
#pragma once

#include <string>

// About 1200 characters of ordinary prose, one paragraph.
inline std::string typing_paragraph() {
    static const char* const words[] = {"the", "board", "meeting", "is", "on", "Friday", "evening", "and", "everyone",
                                        "who", "wants", "to", "help", "with", "the", "new", "message", "areas",
                                        "should", "bring", "ideas", "for", "better", "names,", "because", "we",
                                        "have", "far", "too", "many", "of", "them", "already."};
    std::string text;
    for (size_t i = 0; text.size() < 1200; ++i) {
        text += words[i % (sizeof words / sizeof words[0])];
        text += ' ';
    }
    text.pop_back();
    return text;
}
