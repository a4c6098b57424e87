// The long message the benchmarks work on: paragraphs of five wrapped lines
// of ordinary words, about 70 characters a line.
#pragma once

#include <string>

#include "core/line_store.h"

// Replaces the document's text by `lines` lines of prose, wrapped at
// `width`; the last line ends its paragraph.
inline void fill_prose(Document& doc, int lines, int width) {
    doc.clear();
    doc.line_width = width;
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "a", "lazy", "dog,", "again"};
    int word = 0;
    while (doc.line_count() < lines + 1) {
        Line line = new_line();
        std::string text;
        while (text.size() < 70) {
            text += words[word++ % 10];
            text += ' ';
        }
        text.pop_back();
        for (size_t i = 0; i < text.size(); ++i) {
            line.text[i] = text[i];
            line.colour[i] = '0';
        }
        line.length = static_cast<int16_t>(text.size());
        line.hard_end = doc.line_count() % 5 == 0 ? 1 : 0;
        doc.insert_line(doc.line_count() - 1, line);
    }
    doc.delete_line(doc.line_count() - 1);
    doc.line(doc.line_count() - 1).hard_end = 1;
}
