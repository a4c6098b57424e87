#include "term/decoder.h"

#include <algorithm>
#include <cstring>

#include "config/keynames.h"
#include "config/macros.h"
#include "platform/platform.h"
#include "util/control_bytes.h"

namespace {

constexpr int kF10Scan = 68;

} // namespace

// ---------------------------------------------------------------- decoder

KeyDecoder::KeyDecoder(InputSource& source, Clock& clock, const KeyBindings& bindings, const Settings& settings,
                       const UserDefaults& user)
    : source_(source), clock_(clock), bindings_(bindings), settings_(settings), user_(user) {}

int KeyDecoder::key_speed_ms() const {
    int32_t speed = user_.KEYSPEED > 0 ? user_.KEYSPEED : settings_.ESCTICKS;
    if (speed <= 0) return kDefaultKeySpeedMs;
    return std::min<int32_t>(speed, kMaxKeySpeedMs);
}

void KeyDecoder::restart_idle_timer() {
    last_input_ = clock_.now_ms();
    timer_started_ = true;
    idle_warned_ = false;
}

int KeyDecoder::queue_input(const void* data, int length, InputOrigin origin) {
    return queue_.append(static_cast<const unsigned char*>(data), length, origin);
}

void KeyDecoder::push_input(const void* data, int length, bool as_text) { push_input(data, length, as_text, false); }

void KeyDecoder::push_input(const void* data, int length, bool as_text, bool for_local_key) {
    bool macro_bytes_queued = false;
    for (int i = 0; i < queue_.count() && !macro_bytes_queued; ++i) {
        InputOrigin o = queue_.origin(i);
        macro_bytes_queued = o == InputOrigin::keys || o == InputOrigin::text;
    }
    // Bytes of a remote key's macro mixed with a local one's make the lot
    // remote: which push a byte came from is not kept.
    pushed_local_ = for_local_key && (!macro_bytes_queued || pushed_local_);
    queue_.prepend(static_cast<const unsigned char*>(data), length, as_text ? InputOrigin::text : InputOrigin::keys);
}

void KeyDecoder::note_key(InputOrigin origin) {
    last_origin_ = origin;
    // Macro bytes stand in front of everything typed: a terminal's byte at
    // the front is a new real key.
    if (origin == InputOrigin::console || origin == InputOrigin::link) macro_ran_ = false;
    last_local_ = origin == InputOrigin::console ||
                  ((origin == InputOrigin::keys || origin == InputOrigin::text) && pushed_local_);
}

// A LF or NUL right after a CR is the second half of the caller's line end
// (CR LF from most terminals, CR NUL from telnet) and is dropped.  The CR may
// have come in an earlier read, so whether the last byte was a CR is kept.
int KeyDecoder::append_link_bytes(unsigned char* data, int count) {
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        unsigned char b = data[i];
        bool second_half = cr_seen_ && (b == kLf || b == kNul);
        cr_seen_ = b == kCr;
        if (!second_half) data[kept++] = b;
    }
    queue_.append(data, kept, InputOrigin::link);
    return kept;
}

// A cursor position report from the link at queue position `index`: its
// length when complete (row and column set), 0 when the bytes there are
// none, -1 when they could still become one.
int KeyDecoder::position_report_at(int index, int& row, int& col) const {
    constexpr int kMost = 100000; // more digits than any screen has
    const int count = queue_.count();
    if (queue_.byte(index) != kEsc || queue_.origin(index) != InputOrigin::link) return 0;
    int numbers[2] = {0, 0};
    int which = 0;
    int digits = 0;
    for (int j = index + 1; j < count; ++j) {
        unsigned char b = queue_.byte(j);
        if (queue_.origin(j) != InputOrigin::link) return 0;
        if (j == index + 1) {
            if (b != '[') return 0;
        } else if (b >= '0' && b <= '9') {
            numbers[which] = std::min(numbers[which] * 10 + (b - '0'), kMost);
            ++digits;
        } else if (b == ';' && which == 0 && digits > 0) {
            which = 1;
            digits = 0;
        } else if (b == 'R' && which == 1 && digits > 0) {
            row = numbers[0];
            col = numbers[1];
            return j - index + 1;
        } else {
            return 0;
        }
    }
    return -1;
}

bool KeyDecoder::take_position_report(int ms, int& row, int& col) {
    uint32_t start = clock_.now_ms();
    for (;;) {
        for (int i = 0; i < queue_.count(); ++i) {
            int length = position_report_at(i, row, col);
            if (length > 0) {
                queue_.erase(i, length);
                return true;
            }
        }
        int64_t elapsed = static_cast<uint32_t>(clock_.now_ms() - start);
        if (elapsed >= ms || input_pump(static_cast<int>(ms - elapsed)) < 0) break;
    }
    late_report_ = true;
    late_report_until_ = clock_.now_ms() + kLateReportMs;
    return false;
}

// The sysop's hot keys: holding exactly the configured modifiers.  The latch
// keeps one press from starting the chat or shell again and again; it is
// released only when every modifier is up.
int KeyDecoder::check_hot_keys() {
    int32_t state = source_.modifier_state();
    if (state == 0) {
        hot_key_latched_ = false;
        return 0;
    }
    if (hot_key_latched_) return 0;
    auto held = [&](int32_t key) { return hooks_.hot_key_held ? hooks_.hot_key_held(state, key) : state == key; };
    if (settings_.CHATKEY != 0 && held(settings_.CHATKEY) && source_.remote_present() && hooks_.run_chat) {
        hot_key_latched_ = true; // before running: the chat reads keys through this pump
        hooks_.run_chat();
        return 2;
    }
    if (held(settings_.DOSKEY) && hooks_.run_shell) {
        hot_key_latched_ = true;
        hooks_.run_shell();
        return 2;
    }
    return 0;
}

int KeyDecoder::input_pump(int ms) {
    uint32_t start = clock_.now_ms();
    if (!timer_started_) restart_idle_timer();
    for (;;) {
        if (pump_hook_) pump_hook_();
        bool arrived = false;
        if (source_.console_present()) {
            unsigned char buffer[kReadChunk];
            MouseClick click;
            int n = source_.read_console(buffer, kReadChunk, click);
            if (n > 0) {
                queue_.append(buffer, std::min(n, kReadChunk), InputOrigin::console);
                arrived = true;
            }
            if (click.clicked && settings_.MOUSE) {
                mouse_column_ = click.column;
                mouse_row_ = click.row;
                mouse_pending_ = true;
                arrived = true;
            }
        }
        if (source_.remote_present()) {
            unsigned char buffer[kReadChunk];
            int n = source_.read_link(buffer, kReadChunk);
            if (n < 0) {
                source_.mark_lost();
                return -1;
            }
            if (n > 0) {
                n = std::min(n, kReadChunk);
                if (n > 0 && append_link_bytes(buffer, n) > 0) arrived = true;
            }
        }

        uint32_t now = clock_.now_ms();
        if (arrived) {
            last_input_ = now;
            idle_warned_ = false;
            return source_.lost() ? -1 : 1;
        }
        if (source_.lost()) return -1;
        if (source_.remote_present() && source_.carrier() == 0) {
            source_.mark_lost();
            return -1;
        }
        if (source_.console_present() && check_hot_keys() != 0) return 2;

        int64_t idle = static_cast<uint32_t>(now - last_input_);
        if (settings_.WARNTIME > 0 && !idle_warned_ && idle >= int64_t{settings_.WARNTIME} * 1000) {
            idle_warned_ = true;
            if (hooks_.idle_warning) {
                hooks_.idle_warning();
            } else {
                source_.beep();
            }
        }
        if (settings_.ABORTTIME > 0 && idle >= int64_t{settings_.ABORTTIME} * 1000) {
            timed_out_ = true;
            return -1;
        }

        if (ms < 0) {
            source_.wait(kPumpStepMs);
            continue;
        }
        int64_t elapsed = static_cast<uint32_t>(now - start);
        if (elapsed >= ms) return 0;
        source_.wait(static_cast<int>(std::min<int64_t>(ms - elapsed, kPumpStepMs)));
    }
}

namespace {

// What may stand between "[" or "O" and the last byte of an escape sequence.
bool is_sequence_parameter(unsigned char b) { return (b >= '0' && b <= '9') || b == ';' || b == '?'; }

} // namespace

int KeyDecoder::wait_for_more() {
    int result = input_pump(key_speed_ms());
    if (result == 1) return kMoreCame;
    if (result < 0) return stop_code();
    // A hot key ran inside the wait: the queue may have been read
    // meanwhile, so a match made before it is stale.  The screen needs
    // redrawing anyway; what is still queued is decided on the next call.
    if (result == 2) {
        note_key(InputOrigin::console);
        return FN_REDISPLAY_SCREEN;
    }
    return kNothingCame;
}

int KeyDecoder::stop_code() { return source_.lost() ? KEY_LOST : KEY_TIMEOUT; }

bool KeyDecoder::is_escape_key(unsigned char b) const {
    int32_t count = std::clamp<int32_t>(bindings_.escaped_count, 0, kMaxEscapedKeys);
    if (count == 0) return b == kEsc;
    const unsigned char* first = bindings_.escaped_keys.data();
    return std::find(first, first + count, b) != first + count;
}

// Every binding is compared with the front of the queue: one that the queued
// bytes only begin makes the match pending (more bytes could complete it);
// of those wholly queued, the longest wins, the first in the table among
// equals.
KeyDecoder::Match KeyDecoder::match_front() const {
    Match match;
    const unsigned char* front = queue_.bytes();
    int count = queue_.count();
    const unsigned char first = front[0];
    for (const KeyBinding& binding : bindings_.bindings) {
        if (binding.sequence[0] != first) continue; // most bindings fail here
        int length = binding.length;
        if (length <= 0 || length > kMaxKeySequence) continue;
        if (length > count) {
            if (!match.pending && std::memcmp(binding.sequence.data(), front, static_cast<size_t>(count)) == 0)
                match.pending = true;
        } else if (length > match.length &&
                   std::memcmp(binding.sequence.data(), front, static_cast<size_t>(length)) == 0) {
            match.length = length;
            match.function = binding.function;
        }
    }
    return match;
}

// The escape key, bound alone, with "[" or "O" from the same terminal right
// behind it: a function key that no binding names (F4 as ESC O S, Page Up
// as ESC [ 5 ~).  Taken as the escape key, it would open the exit menu and
// hand the rest of the sequence to it as typed keys, where its last letter
// may well save the half-written message.  The key speed has already passed
// (or the sequence came whole), so a lone escape key is never mistaken for
// one.
bool KeyDecoder::starts_unbound_sequence(unsigned char b, InputOrigin origin, int count) const {
    if (count < 2 || !is_escape_key(b) || queue_.origin(1) != origin) return false;
    const unsigned char second = queue_.byte(1);
    return second == '[' || second == 'O';
}

// Such a sequence whose last byte has not come yet (its parameters so far
// are all there is): the rest gets the key speed to arrive, as the rest of
// a bound sequence does.
bool KeyDecoder::sequence_unended(unsigned char b, InputOrigin origin, int count) const {
    if (!starts_unbound_sequence(b, origin, count)) return false;
    for (int i = 2; i < count; ++i) {
        if (queue_.origin(i) != origin || !is_sequence_parameter(queue_.byte(i))) return false;
    }
    return true;
}

// An escape sequence that no binding knows is removed whole, so that its
// parameters do not turn up as typed text.  CSI and SS3 forms ("[" or "O",
// then digits, ";" and "?") end at their first other byte; for anything else
// only the escape key goes.
void KeyDecoder::skip_unknown_escape() {
    int count = queue_.count();
    unsigned char second = queue_.byte(1);
    if (second != '[' && second != 'O') {
        queue_.remove(1);
        return;
    }
    for (int i = 2; i < count; ++i) {
        if (is_sequence_parameter(queue_.byte(i))) continue;
        queue_.remove(i + 1);
        return;
    }
    queue_.clear(); // no end queued: everything queued belongs to it
}

int KeyDecoder::read_key(unsigned char& ch) {
    ch = 0;
    for (;;) {
        if (source_.lost()) return KEY_LOST;
        if (timed_out_) return KEY_TIMEOUT;
        if (mouse_pending_) {
            mouse_pending_ = false;
            note_key(InputOrigin::console);
            return FN_MOUSE;
        }
        if (queue_.empty()) {
            int result = input_pump(-1);
            if (result < 0) return stop_code();
            if (result == 2) {
                note_key(InputOrigin::console); // a hot key is held at the console
                return FN_REDISPLAY_SCREEN;
            }
            continue;
        }

        unsigned char b = queue_.byte(0);
        InputOrigin origin = queue_.origin(0);
        int count = queue_.count();
        note_key(origin);

        if (late_report_ && b == kEsc && origin == InputOrigin::link) {
            // The terminal's answer to an earlier question, come late: it
            // is no key.
            int row = 0;
            int col = 0;
            int length = position_report_at(0, row, col);
            if (static_cast<int32_t>(clock_.now_ms() - late_report_until_) >= 0) {
                late_report_ = false;
            } else if (length > 0) {
                queue_.remove(length);
                late_report_ = false;
                continue;
            } else if (length < 0) {
                int waited = wait_for_more();
                if (waited == kMoreCame) continue;
                if (waited != kNothingCame) return waited;
            }
        }

        if (origin == InputOrigin::text) {
            queue_.remove(1);
            if (b == kCr) return FN_ENTER;
            ch = b;
            return FN_INSERT_CHAR;
        }
        if (end_mark_mode_ && b == kCtrlZ) {
            queue_.remove(1);
            return KEY_CTRL_Z;
        }

        Match match = match_front();
        if (!match.pending && sequence_unended(b, origin, count)) match.pending = true;
        if (match.pending) {
            if (b == kNul && origin != InputOrigin::link) {
                // A local or macro extended key is always queued whole.
            } else if (is_escape_key(b)) {
                if (origin == InputOrigin::link) {
                    // Give the caller's terminal the key speed to send the
                    // rest; every byte that comes restarts the wait.
                    int waited = wait_for_more();
                    if (waited == kMoreCame) continue;
                    if (waited != kNothingCame) return waited;
                }
            } else if (!(count > 15 || (count >= 2 && origin == InputOrigin::keys))) {
                int result = input_pump(-1);
                if (result < 0) return stop_code();
                if (result == 2) {
                    note_key(InputOrigin::console);
                    return FN_REDISPLAY_SCREEN;
                }
                continue;
            }
        }

        if (match.length == 1 && starts_unbound_sequence(b, origin, count)) {
            skip_unknown_escape();
            continue;
        }
        if (match.length > 0) {
            queue_.remove(match.length);
            if (match.function != FN_NONE) return match.function;
            continue; // bound to NONE: swallowed
        }

        if (b != kNul) {
            if (is_escape_key(b) && count >= 2) {
                skip_unknown_escape();
                continue;
            }
            queue_.remove(1);
            if (b >= 0x20 && b != kDel) {
                ch = b;
                return FN_INSERT_CHAR;
            }
            continue; // a control character nobody claims, DEL, a lone escape key
        }

        // NUL and a scan code that no binding claims.
        int scan = count >= 2 ? queue_.byte(1) : 0;
        queue_.remove(2);
        if (origin == InputOrigin::console && scan == kF10Scan && source_.remote_present() && hooks_.run_chat) {
            hooks_.run_chat();
            return FN_REDISPLAY_SCREEN;
        }
        if ((origin == InputOrigin::console || origin == InputOrigin::keys) && settings_.SCRIVLETMACROS &&
            hooks_.run_macro && key_names_ != nullptr) {
            const char* name = key_names_->name(scan);
            if (name[0] != '\0' && (macros_ == nullptr || macros_->find(name) != nullptr) && macro_may_run() &&
                hooks_.run_macro(name)) {
                note_macro_run();
                // A macro that queued nothing may have handed the console
                // over (a batch): the screens are drawn again before the
                // next wait, not after the next key.
                if (queue_.empty()) return FN_REDISPLAY_SCREEN;
            }
        }
    }
}

int KeyDecoder::read_raw_byte() {
    for (;;) {
        if (source_.lost() || timed_out_) return -1;
        if (queue_.empty()) {
            if (input_pump(-1) < 0) return -1;
            continue;
        }
        unsigned char b = queue_.byte(0);
        if (b == kNul && queue_.origin(0) == InputOrigin::console) {
            queue_.remove(2);
            continue;
        }
        queue_.remove(1);
        return b;
    }
}

int KeyDecoder::read_simple_key() {
    unsigned char ch = 0;
    int code = read_key(ch);
    switch (code) {
    case FN_INSERT_CHAR:
        return ch;
    case FN_BACKSPACE:
    case FN_DELETE_CHARACTER:
        return 8;
    case FN_TAB:
        return 9;
    case FN_ENTER:
        return 13;
    case FN_NORMAL_EXIT:
        return 27;
    case KEY_LOST:
    case KEY_TIMEOUT:
        return -1;
    case KEY_CTRL_Z:
        return 26;
    default:
        return -code;
    }
}
