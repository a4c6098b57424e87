/*
 * Looks words up in the packed dictionary first and then in one list of added words, which open
 * must have chosen.
 */
#include "dos/spell_words.h"

#include "config/settings.h"

std::string DosSpellWords::added_list(const SpellContext& ctx) {
    const bool personal = ctx.settings != nullptr && ctx.settings->PERSONALDICT != 0;
    return ctx.dict_dir + (personal ? "U" + std::to_string(ctx.user_number) : std::string("TEMP"));
}

bool DosSpellWords::open(const SpellContext& ctx) {
    if (opened_) return true;
    std::string failed;
    // A failed open still sets list_, so added words can be found, and the next call tries the
    // dictionary again.
    opened_ = dictionary_.open(ctx.dict_dir + "HASH", ctx.dict_dir + "SCRIVLET.DIC", failed);
    list_ = added_list(ctx);
    return opened_;
}

bool DosSpellWords::known(std::string_view word) {
    return dictionary_.word_known(word) || list_has(word, list_);
}

std::vector<std::string> DosSpellWords::suggestions(std::string_view word) { return dictionary_.suggestions(word); }

bool DosSpellWords::add(const SpellContext& ctx, std::string_view word) { return list_add(word, added_list(ctx)); }
