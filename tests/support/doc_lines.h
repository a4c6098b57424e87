// Building documents from texts and reading them back, for the editing tests.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/line_store.h"

inline Line make_line(std::string_view text, int hard_end = 1, int split = 0, char colour = '0') {
    Line line = new_line();
    for (size_t i = 0; i < text.size() && i < static_cast<size_t>(kMaxLineLength); ++i) {
        line.text[i] = text[i];
        line.colour[i] = colour;
    }
    line.length = static_cast<int16_t>(std::min<size_t>(text.size(), kMaxLineLength));
    line.hard_end = static_cast<uint8_t>(hard_end);
    line.split_in_word = static_cast<uint8_t>(split);
    return line;
}

inline std::string text_of(const Line& line) {
    return std::string(line.text.data(), static_cast<size_t>(line.length));
}
inline std::string colours_of(const Line& line) {
    return std::string(line.colour.data(), static_cast<size_t>(line.length));
}

inline std::vector<std::string> texts(const Document& doc) {
    std::vector<std::string> out;
    for (int i = 0; i < doc.line_count(); ++i) out.push_back(text_of(doc.line(i)));
    return out;
}

// Replaces the document's lines with these (the document is never empty).
inline void fill(Document& doc, const std::vector<Line>& lines) {
    doc.clear();
    for (const Line& line : lines) doc.insert_line(doc.line_count() - 1, line);
    if (!lines.empty()) doc.delete_line(doc.line_count() - 1);
}

inline void fill_texts(Document& doc, const std::vector<std::string>& lines) {
    std::vector<Line> made;
    for (const std::string& text : lines) made.push_back(make_line(text));
    fill(doc, made);
}

// One hard line per text "L0", "L1", ...
inline void fill_numbered(Document& doc, int count) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back("L" + std::to_string(i));
    fill_texts(doc, lines);
}

// The document as its paragraphs: each paragraph's lines glued as the line
// store's re-wrap glues them (a blank where a wrap dropped one), with the
// colour codes after a "|".  Two documents that differ only in where their
// paragraphs are cut give the same result.
inline std::vector<std::string> paragraphs(const Document& doc) {
    std::vector<std::string> out;
    std::string text;
    std::string colour;
    for (int i = 0; i < doc.line_count(); ++i) {
        const Line& line = doc.line(i);
        text += text_of(line);
        colour += colours_of(line);
        const bool ends = line.hard_end != 0 || i == doc.line_count() - 1;
        if (ends) {
            out.push_back(text + "|" + colour);
            text.clear();
            colour.clear();
        } else if (line.split_in_word == 0) {
            colour.push_back(colour.empty() ? '0' : colour.back());
            text.push_back(' ');
        }
    }
    return out;
}
