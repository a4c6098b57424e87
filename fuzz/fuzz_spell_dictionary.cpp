// Any bytes as a spelling dictionary: reading must neither crash nor leak,
// every word a line gives must be found afterwards in any letter case, and
// the suggestion search over what was read must stay within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "aids/spell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    WordTable table;
    const int words = load_dictionary_text(table, bytes);
    if (words < 0 || table.count() > words) std::abort();
    if (table.count() > 0 && static_cast<uint32_t>(table.count()) * 2u > table.mask() + 1u) std::abort();

    std::string_view rest = bytes;
    std::string_view first;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        const std::string_view word = dictionary_word(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (word.empty()) continue;
        if (word.size() > static_cast<size_t>(kDictionaryLineMax)) std::abort();
        std::string upper(word);
        for (char& c : upper) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        if (!table.word_table_has(word) || !table.word_table_has(upper)) std::abort();
        if (first.empty()) first = word;
    }

    // A typo of the first word: one character dropped.
    if (first.size() >= 2 && first.size() <= 12) {
        const std::string typo = std::string(first.substr(1));
        for (const std::string& s : spell_suggestions(table, typo)) {
            if (s.size() > static_cast<size_t>(kSuggestionLengthMax) || !table.word_table_has(s)) std::abort();
        }
        if (spell_suggestions(table, typo).size() > static_cast<size_t>(kSuggestionsMax)) std::abort();
        const std::vector<std::string> ranked = spell_suggestions_ranked(table, typo);
        if (ranked.size() > static_cast<size_t>(kSuggestionsMax)) std::abort();
        for (const std::string& s : ranked) {
            if (s.size() > static_cast<size_t>(kSuggestionLengthMax) || !table.word_table_has(s)) std::abort();
        }
    }
    return 0;
}
