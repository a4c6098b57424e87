/*
 * Runs the spell checker on a session through a context that points into that session, so the
 * context must not outlive it.
 */
#include "app/spell_check.h"

#include "aids/spell.h"
#include "app/session.h"

namespace {

void beep_link(void* context) { static_cast<Session*>(context)->link.beep(); }

} // namespace

SpellContext spell_context(Session& s) {
    SpellContext ctx;
    ctx.prompts = &s.prompts;
    ctx.doc = &s.document;
    ctx.settings = &s.settings;
    ctx.dict_dir = s.dirs.dict;
    ctx.user_number = s.caller.user_number;
    ctx.security_level = s.caller.security_level;
    ctx.beep = beep_link;
    // beep_link casts this back to a Session, so it has to be the session itself and not its link.
    ctx.beep_context = &s;
    return ctx;
}

void check_spelling(Session& s) {
    spell_check(s.spell_words, spell_context(s));
    request_full_redraw(s.screen);
}
