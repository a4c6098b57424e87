#include "app/quoter_help.h"

#include "aids/help.h"
#include "aids/quoter.h"
#include "app/session.h"
#include "util/unnumbered_texts.h"

namespace {
void link_beep(void* context) { static_cast<Session*>(context)->link.beep(); }
}  // namespace

bool quoter_installed(Session& s) {
    if (s.settings.QUOTER != 0) return true;
    set_status_message(s.prompts, kTextNoQuoter);
    return false;
}

void run_quoter(Session& s) {
    if (!quoter_installed(s)) return;
    QuoteRequest request;
    request.doc = &s.document;
    request.settings = &s.settings;
    request.exchange_dir = s.exchange_dir;
    request.max_lines = s.max_lines;
    request.beep = link_beep;
    request.beep_context = &s;
    quote_lines(s.prompts, request);
}

void run_help(Session& s) {
    HelpRequest request;
    request.path = s.dirs.program + "SCRIVLET.HLP";
    request.version = s.profile.version;
    // Topics the help file keeps for the sysop are offered to a remote
    // caller only when the board allows it.
    request.show_local = !s.remote_present || s.settings.LOCAL != 0;
    show_help(s.prompts, request);
}
