// Taglines: the caller's personal tagline and the board's tagline, appended
// under a message on its final save, and the caller's tagline screen.
//
// The personal tagline comes from the three kept in the caller's defaults,
// chosen by the caller's rule (one of them, rotation or a random one).  The
// board's tagline is a whole BBS*.TAG file of the program directory picked
// at random.  Settings and two list files switch either kind off, in general
// or for given destinations.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <array>
#include <string>
#include <vector>

#include "config/settings.h"
#include "config/user_defaults.h"
#include "term/prompts.h"
#include "util/profile.h"

// Where the random choices come from; tests hand in a fixed sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual uint32_t next() = 0;
};

// The run's generator, seeded once at start-up.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint32_t seed) : engine_(seed) {}
    uint32_t next() override { return static_cast<uint32_t>(engine_()); }

private:
    std::mt19937 engine_;
};

// Tagline state that lasts while the editor runs and is never stored.
struct TaglineState {
    bool skip_personal = false; // the menu's "no tagline for now" choice
};

// Longest text line kept from a board tagline file or the divider file.
constexpr int kTaglineFileLineMax = 399;
// Longest line kept from a NOTAG or NOPERSON list.
constexpr int kTagListLineMax = 255;

// Everything the appender needs from the run.
struct TaglineContext {
    const Settings* settings = nullptr;
    UserDefaults* user = nullptr;
    TaglineState* state = nullptr;
    RandomSource* random = nullptr;
    PromptContext* prompts = nullptr;   // for the TAGPROMPT question; null answers no
    const Profile* profile = &kWin32Profile;
    std::string program_dir;            // BBS*.TAG, the divider and the list files
    std::string user_dir;               // where the caller's defaults are written back
    int32_t user_number = 1;
    const char* destination = "";
    int32_t caller_flags = 0;
    bool message_existed = false;
};

// 1 when a line of the named list file (in the program directory) occurs in
// the destination, byte for byte; an empty line occurs everywhere.  An empty
// name or a file that can't be opened gives 0.
int destination_listed(const char* program_dir, const char* name, const char* destination);

// The caller's tagline modes, the same numbers in both programs: 0 none,
// 1 to 3 that tagline, rotation, a random one; the DOS build's record adds
// "none for the next message only".
constexpr int kTagModeRotate = 4;
constexpr int kTagModeRandom = 5;
constexpr int kTagModeSkipOnce = 6;

// Which personal tagline a save takes by the caller's mode, for both
// programs (each keeps the mode and the rotation in its own record): 1 to
// 3 that tagline when it is there; 4 (rotation) the first one there from
// index `next` on, wrapping; 5 one drawn at random among those there.  Its
// index (0 to 2), or -1 for none; the random source is drawn from only for
// mode 5 with a tagline there.
int pick_tagline(int mode, const std::array<bool, kTaglineCount>& there, int next, RandomSource& random);

// The personal tagline for this save, 0 for none or 1 to 3, by TAGMODE.
// Rotation moves ROTATE past the chosen tagline and sets *rotated.
int choose_personal_tagline(UserDefaults& user, RandomSource& random, bool* rotated);

// The BBS*.TAG files (not directories) of the program directory, by name.
std::vector<std::string> board_tagline_files(const char* program_dir);

// One tagline line in the message file's form: a line starting with byte 2
// becomes a "/C:" centring line; with OPTLINES and a level ('1'..'9') the
// optional-line mark (byte 4 and the level) goes first; with COLORFMT the
// colours are written in the Ctrl-A form; then CR LF.  level 0: no mark.
void write_tagline_line(std::FILE* file, const char* line, char level, const Settings& settings);

// Appends the divider and whatever taglines apply; 1 when it wrote
// anything, 0 when nothing applied.
int append_taglines(std::FILE* file, TaglineContext& context, bool anonymous, bool quiet);
// The same in the form the message file writer calls (context: TaglineContext).
int append_taglines_hook(std::FILE* file, bool anonymous, bool quiet, void* context);

// The caller's tagline screen: make, erase and choose, then the save question.
void tagline_menu(PromptContext& ctx, UserDefaults& user, TaglineState& state, const Profile& profile,
                  const char* user_dir, int32_t user_number);

// Whether two records hold the same choices, field by field.
bool same_user_defaults(const UserDefaults& a, const UserDefaults& b);

// Whether the prompts can go on: false once the link is lost or the caller
// timed out.
bool prompts_alive(PromptContext& ctx);
