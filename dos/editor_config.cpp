/*
 * Translates between the DOS build's stored records and the editor's own structures, in memory
 * only. Settings, keys and user defaults going to the editor start from a reset target, so what
 * the record does not supply keeps its reset value. The way back, user_to_tag_record, instead
 * writes into an existing record and leaves its other fields alone.
 */
#include "dos/editor_config.h"

#include <algorithm>

#include "config/user_defaults.h"
#include "dos/tagline_store.h"
#include "util/text.h"

namespace {

// Character c is bit c % 8, lowest first, of byte c / 8: "A" (65) is bit 1 of byte 8.
void copy_set(const std::array<uint8_t, 32>& bits, CharSet& out) {
    out.clear();
    for (int c = 0; c < 256; ++c)
        if ((bits[static_cast<size_t>(c / 8)] >> (c % 8)) & 1) out.add(static_cast<unsigned char>(c));
}

template <size_t N, size_t M>
void copy_name(const PascalText<N>& text, char (&out)[M]) {
    copy_text(out, text.view(), static_cast<int>(M));
}

} // namespace

void dos_settings_to_editor(const DosSettings& d, Settings& s) {
    // Must come before the copying, which it would otherwise undo.
    settings_reset(s);
    s.LOCAL = d.LOCAL;
    s.TAG = d.TAG;
    s.DIRECTVIDEO = d.DIRECTVIDEO;
    s.KEYBOARD = d.KEYBOARD;
    s.MOUSE = d.MOUSE;
    s.FOSSIL = d.FOSSIL;
    s.SCRIVLETMACROS = d.SCRIVLETMACROS;
    s.COLORTITLE = d.COLORTITLE;
    s.SCROLL = d.SCROLL;
    s.CURSOR = d.CURSOR;
    s.BBSTAG = d.BBSTAG;
    s.PERSONALDICT = d.PERSONALDICT;
    copy_set(d.COLORS, s.COLORS);
    copy_set(d.MCI, s.MCI);
    for (size_t i = 0; i < s.LINES.size(); ++i) s.LINES[i] = d.LINES[i];
    s.ESCTICKS = d.ESCTICKS;
    s.CHATKEY = d.CHATKEY;
    s.TABSTOP = d.TABSTOP;
    s.BBSDISABLE = d.BBSDISABLE;
    s.MONO = d.MONO;
    s.BBS = d.BBS;
    s.DOSKEY = d.DOSKEY;
    s.COMPORT = d.COMPORT;
    s.CHATMODE = d.CHATMODE;
    copy_name(d.DIVIDER, s.DIVIDER);
    copy_name(d.NOTAG, s.NOTAG);
    copy_name(d.NOPERSON, s.NOPERSON);
    s.RESULT = d.RESULT;
    s.SETUP = d.SETUP;
    s.ADDSL = d.ADDSL;
    s.REPLY = d.REPLY;
    s.QUOTER = d.QUOTER;
    s.WARNTIME = d.WARNTIME;
    s.ABORTTIME = d.ABORTTIME;
    copy_name(d.DICTDIR, s.DICTDIR);
    copy_name(d.INSDIR, s.INSDIR);
    copy_name(d.PREFIX, s.PREFIX);
    s.ANSIEXT = d.ANSIEXT() ? 1 : 0;
    s.UTF8 = d.UTF8();
    s.DRAFTS = dos_drafts(d) ? 1 : 0;
    s.DRAFTDAYS = dos_draft_days(d);
    // The DOS message file has its own soft line ends; nothing of the
    // editor's Ctrl-A form applies.
    s.COLORFMT = 0;
    s.SOFTCR = 0;
    s.ctrl_a_input = 0;
}

void dos_keys_to_editor(const DosKeyTable& d, KeyBindings& out) {
    keys_clear(out);
    copy_text(out.description, d.description.view(), static_cast<int>(sizeof out.description));
    const std::string escaped = d.escaped_keys();
    out.escaped_count = static_cast<int32_t>(std::min<size_t>(escaped.size(), out.escaped_keys.size()));
    std::copy_n(escaped.begin(), out.escaped_count, out.escaped_keys.begin());
    out.local_only = d.local_only != 0;
    out.minimum_level = d.minimum_level;
    for (const DosBinding& binding : d.bindings()) {
        // The editor's binding holds its sequence in a fixed array, so a longer one is dropped
        // whole; cutting it short would bind different keys.
        if (binding.sequence.empty() || binding.sequence.size() > kMaxKeySequence) continue;
        // When the table binds the same sequence twice, the first binding wins.
        if (keys_function_for(out, binding.sequence) >= 0) continue;
        KeyBinding k;
        std::copy(binding.sequence.begin(), binding.sequence.end(), k.sequence.begin());
        k.length = static_cast<int32_t>(binding.sequence.size());
        k.function = binding.function;
        out.bindings.push_back(k);
    }
}

namespace {
// One step of the record's key speed in milliseconds: 5 becomes 500. Going back, the division
// drops the remainder, so 250 is stored as 2 and returns as 200.
constexpr int32_t kKeySpeedUnitMs = 100;
}

void tag_record_to_user(const TagRecord& r, UserDefaults& u) {
    user_defaults_reset(u);
    u.HEADER = std::min<int32_t>(r.header, 4);
    u.HEIGHT = r.height;
    // The record stores the opposite sense, overwrite and not insert, so the value is flipped here
    // and again in user_to_tag_record.
    u.INSERT = r.overwrite ? 0 : 1;
    u.KEYSPEED = static_cast<int32_t>(r.key_speed) * kKeySpeedUnitMs;
    copy_text(u.KEYFILE, r.key_file, static_cast<int>(sizeof u.KEYFILE));
    u.REPLY = std::min<int32_t>(r.reply, 2);
    u.TAGPROMPT = r.tag_prompt;
}

// Values are clamped before they are narrowed to a byte, as the cast alone would wrap: a KEYSPEED
// of 30000 gives 300 steps, stored as 255 and not as 44. The caller supplies a record whose
// remaining fields are already right.
void user_to_tag_record(const UserDefaults& u, TagRecord& r) {
    r.header = static_cast<uint8_t>(std::clamp<int32_t>(u.HEADER, 0, 4));
    r.height = static_cast<uint8_t>(std::clamp<int32_t>(u.HEIGHT, 0, 255));
    r.overwrite = u.INSERT ? 0 : 1;
    r.key_speed = static_cast<uint8_t>(std::clamp<int32_t>(u.KEYSPEED / kKeySpeedUnitMs, 0, 255));
    copy_text(r.key_file, u.KEYFILE, static_cast<int>(sizeof r.key_file));
    r.reply = static_cast<uint8_t>(std::clamp<int32_t>(u.REPLY, 0, 2));
    r.tag_prompt = u.TAGPROMPT ? 1 : 0;
}
