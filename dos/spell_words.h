// The DOS build's dictionaries for the spell check: the packed system
// dictionary (HASH and SCRIVLET.DIC, read bucket by bucket) and the plain
// lists of added words, the caller's own U<n>.DIC with PERSONALDICT on,
// else the shared TEMP.DIC.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "aids/spell.h"
#include "dos/dictionary.h"

class DosSpellWords final : public SpellWords {
public:
    bool open(const SpellContext& ctx) override;
    bool known(std::string_view word) override;
    std::vector<std::string> suggestions(std::string_view word) override;
    bool add(const SpellContext& ctx, std::string_view word) override;

    // The added-word list of the caller (its name without ".DIC").
    static std::string added_list(const SpellContext& ctx);

private:
    DosDictionary dictionary_;
    bool opened_ = false;
    std::string list_;
};
