// The key decoder: turns what the caller's terminal and the local console send
// into editor function codes and characters to insert.
//
// Both terminals and the macros feed one input queue.  While the editor waits
// for a key, the input pump polls the console and the link, folds the caller's
// line ends, runs the idle warning and time-out, notices a lost caller and
// starts the sysop's chat and shell hot keys.  Decoding matches the front of
// the queue against the key binding table, longest match first, waiting a
// short while after an escape key from the link for the rest of a sequence.
// An escape sequence that no binding names is skipped whole, also when the
// escape key alone is bound: only an escape key that came alone means it.
//
// Time and input come through two small interfaces, so that the decoder runs
// the same against the real link and against a scripted one.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include "config/functions.h"
#include "config/keys.h"
#include "config/settings.h"
#include "config/user_defaults.h"
#include "term/input_queue.h"
#include "util/clock.h"

class KeyNames;
class Macros;

// A left-button click at the local console, in screen cells from 0.
struct MouseClick {
    bool clicked = false;
    int column = 0;
    int row = 0;
};

// Where the bytes come from: the local console and the caller's link.
class InputSource {
public:
    virtual ~InputSource() = default;

    // Local console.  `read_console` places already translated key bytes
    // (NUL + scan code pairs for extended keys) and reports a click; the
    // modifier state is the bits of settings.h (kModLeftShift ... kModAlt)
    // for the keys held now.
    virtual bool console_present() { return false; }
    virtual int read_console(unsigned char* buffer, int size, MouseClick& click) {
        (void)buffer;
        (void)size;
        (void)click;
        return 0;
    }
    virtual int modifier_state() { return 0; }

    // Caller link.  `read_link` never waits: count of bytes placed (0 when
    // nothing arrived), -1 when the link is lost.
    virtual bool remote_present() = 0;
    virtual int read_link(unsigned char* buffer, int size) = 0;
    virtual int carrier() = 0;
    virtual bool lost() = 0;
    virtual void mark_lost() = 0;

    // Returns as soon as input may be waiting, or after ms milliseconds.
    virtual void wait(int ms) = 0;
    // The bell, on whichever terminals are present.
    virtual void beep() = 0;
};

// Bytes that the local console turns into keys.  The console proper comes
// with the editor's local screen; it plugs in here.
class ConsoleInput {
public:
    virtual ~ConsoleInput() = default;
    virtual int read_keys(unsigned char* buffer, int size, MouseClick& click) = 0;
    virtual int modifier_state() = 0;
};

// What the decoder starts but does not own: the sysop's chat, the shell and
// the local macros.  Any of them may be left unset; the key or hot key that
// would start it then does nothing.
struct DecoderHooks {
    std::function<void()> run_chat;                // two-way chat with the caller
    std::function<void()> run_shell;               // command interpreter, no command
    // Local macro of this name; false: there was none to run.
    std::function<bool(const char*)> run_macro;
    // Whether the modifiers held now (the console's state) call the hot key
    // set to `key` (CHATKEY or DOSKEY); unset: exactly those modifiers.
    std::function<bool(int32_t held, int32_t key)> hot_key_held{};
    // The idle warning; unset: the bell on both terminals.
    std::function<void()> idle_warning{};
};

class KeyDecoder {
public:
    // The escape wait when none is set (0 or less), and the longest one
    // allowed whatever the settings say.
    static constexpr int kDefaultKeySpeedMs = 100;
    static constexpr int kMaxKeySpeedMs = 3000;
    // The longest single wait of the pump, so that timers, carrier and hot
    // keys are looked at often.
    static constexpr int kPumpStepMs = 20;
    // What one poll of either terminal takes at most.
    static constexpr int kReadChunk = 256;

    // The tables are read, never copied: a key file chosen in the setup menu
    // and a new key speed take effect at the next key.
    KeyDecoder(InputSource& source, Clock& clock, const KeyBindings& bindings, const Settings& settings,
               const UserDefaults& user);

    void set_hooks(DecoderHooks hooks) { hooks_ = std::move(hooks); }
    // Called on every pass of the input pump, so at least every
    // kPumpStepMs while the editor waits for a key and once for every key
    // read: work that goes on while the caller types or sits idle hangs
    // here (the draft of the message).  It must not read keys.
    void set_pump_hook(std::function<void()> hook) { pump_hook_ = std::move(hook); }
    // The tables that say which console keys run a local macro; without
    // the names no key runs one.  Without the macro list every named key goes
    // to the macro hook, which then looks the name up itself.
    void set_macro_keys(const KeyNames* names, const Macros* macros) {
        key_names_ = names;
        macros_ = macros;
    }

    // Polls console and link for up to ms milliseconds (-1: without limit).
    // 1 input arrived, 0 time up, 2 a hot key ran, -1 link lost or timed out.
    int input_pump(int ms);

    // The next decision: an editor function code (1 with the character in
    // `ch`), or KEY_LOST, KEY_TIMEOUT, KEY_CTRL_Z.  Never 0.
    int read_key(unsigned char& ch);

    // The next queued byte undecoded, 0-255; -1 when the link is lost or the
    // caller timed out.  A console NUL + scan code pair is skipped whole.
    int read_raw_byte();

    // read_key for prompts: a character, minus a function code, or -1 when
    // the link is lost or the caller timed out.  Keys that prompts know as
    // characters come as those characters (BACKSPACE and DELETE CHARACTER
    // as 8, TAB 9, ENTER 13, NORMAL EXIT 27, Ctrl-Z in end-mark mode 26).
    int read_simple_key();

    // Puts bytes in front of everything queued, tagged text (inserted as they
    // stand) or keys (decoded like typing); as many as fit.
    void push_input(const void* data, int length, bool as_text);
    // The same for a macro that a local console key started
    // (`for_local_key`) or any other key.  Pushed bytes speak for the key
    // behind them: they count as local only while every macro byte queued
    // was pushed for a local key.
    void push_input(const void* data, int length, bool as_text, bool for_local_key);

    // Where the key behind the last decision of read_key came from (the
    // first byte of its sequence), and whether that was the local console,
    // directly or through a macro a local key started.  A hot key and a
    // click count as the console's.  Valid also inside a macro hook that
    // read_key runs.
    InputOrigin last_key_origin() const { return last_origin_; }
    bool last_key_local() const { return last_local_; }

    // One real key (from a terminal) expands at most one local macro: the
    // keys a macro feeds never start a macro again, so that a macro that
    // names its own key (Ctrl-A, a board's colour prefix, in the macro
    // "^A") runs once instead of filling the queue for ever.  Whoever runs a
    // macro asks first and notes that it ran.
    bool macro_may_run() const { return !macro_ran_; }
    void note_macro_run() { macro_ran_ = true; }

    // Adds bytes behind everything queued, as they come from `origin`; the
    // console feeds its translated keys here when it is not polled through
    // the input source.  What does not fit is dropped.  Returns the count
    // taken.
    int queue_input(const void* data, int length, InputOrigin origin);

    // Waits up to ms for the caller's terminal to say where its cursor
    // stands (ESC [ row ; col R, both from 1) and takes that report out of
    // the input; keys typed meanwhile stay queued.  false when none came in
    // time (or the link went); a report that comes late after all is then
    // still taken out, when it turns up within kLateReportMs.
    bool take_position_report(int ms, int& row, int& col);
    static constexpr int kLateReportMs = 10000;

    // While on, Ctrl-Z is returned as KEY_CTRL_Z whatever it is bound to.
    void set_end_mark_mode(bool on) { end_mark_mode_ = on; }
    bool end_mark_mode() const { return end_mark_mode_; }

    // Starts the idle time anew (after a hand-over to the shell, which is no
    // idleness of the caller's).
    void restart_idle_timer();

    // Where the last click was (valid after read_key returned *MOUSE).
    int mouse_column() const { return mouse_column_; }
    int mouse_row() const { return mouse_row_; }

    bool link_lost() { return source_.lost(); }
    bool timed_out() const { return timed_out_; }
    int queued() const { return queue_.count(); }
    const InputQueue& queue() const { return queue_; }

    // The escape wait in force: the caller's KEYSPEED when above 0, else
    // ESCTICKS; kDefaultKeySpeedMs for 0 or less, at most kMaxKeySpeedMs.
    int key_speed_ms() const;

private:
    struct Match {
        int length = 0;   // of the best complete match; 0: none
        int function = 0; // its code
        bool pending = false;
    };

    Match match_front() const;
    bool is_escape_key(unsigned char b) const;
    bool starts_unbound_sequence(unsigned char b, InputOrigin origin, int count) const;
    bool sequence_unended(unsigned char b, InputOrigin origin, int count) const;
    int stop_code();
    // Waits the key speed for more of the caller's bytes: kMoreCame,
    // kNothingCame, or the code read_key must return (a stop, or a redraw
    // after a hot key ran in the wait).
    static constexpr int kMoreCame = -1;
    static constexpr int kNothingCame = -2;
    int wait_for_more();
    void skip_unknown_escape();
    int append_link_bytes(unsigned char* data, int count);
    int position_report_at(int index, int& row, int& col) const;
    int check_hot_keys();

    InputSource& source_;
    Clock& clock_;
    const KeyBindings& bindings_;
    const Settings& settings_;
    const UserDefaults& user_;
    DecoderHooks hooks_;
    std::function<void()> pump_hook_;
    const KeyNames* key_names_ = nullptr;
    const Macros* macros_ = nullptr;

    InputQueue queue_;
    uint32_t last_input_ = 0;
    bool timer_started_ = false;
    bool idle_warned_ = false;
    bool cr_seen_ = false;
    bool hot_key_latched_ = false;
    bool mouse_pending_ = false;
    int mouse_column_ = 0;
    int mouse_row_ = 0;
    bool timed_out_ = false;
    bool end_mark_mode_ = false;
    bool pushed_local_ = false; // queued macro bytes were all pushed for local keys
    bool late_report_ = false;   // a cursor report may still come
    uint32_t late_report_until_ = 0;
    InputOrigin last_origin_ = InputOrigin::link;
    bool last_local_ = false;
    bool macro_ran_ = false; // a macro ran since the last key from a terminal

    void note_key(InputOrigin origin);
};
