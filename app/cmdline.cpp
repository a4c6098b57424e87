/*
 * Turns a raw command line into arguments, the arguments into StartupOptions, and fills in the
 * names the options leave open. The splitter's first element is the program name, which the parser
 * does not expect, so it has to be taken off in between. The parser tries an argument against the
 * switch table first and then, if it may be one, files it by position. settle_names belongs after
 * parsing, because its fallback depends on the preset switch and it fills only names that are
 * still empty.
 */
#include "app/cmdline.h"

#include "platform/platform.h"
#include "util/files.h"
#include "util/text.h"

std::vector<std::string> split_command_line(std::string_view raw) {
    std::vector<std::string> arguments;
    size_t i = 0;
    auto at_blank = [&] { return i < raw.size() && (raw[i] == ' ' || raw[i] == '\t'); };

    // The program name: quotes only toggle, backslashes are plain characters
    // (a Windows path may well end in one).
    while (at_blank()) ++i;
    // Empty or blank input gives an empty vector, without even a program name, so a first element
    // can't be taken for granted.
    if (i >= raw.size()) return arguments;
    std::string name;
    bool quoted = false;
    for (; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            break;
        } else {
            name += c;
        }
    }
    arguments.push_back(std::move(name));

    // The program name counts towards the limit, and whatever text follows the last argument
    // allowed is dropped.
    while (static_cast<int>(arguments.size()) < kMaxArguments) {
        while (at_blank()) ++i;
        if (i >= raw.size()) break;
        std::string argument;
        quoted = false;
        while (i < raw.size()) {
            char c = raw[i];
            // Backslashes are special only in front of a quote, where each pair gives one. Three
            // and a quote make run 3: one backslash and a plain quote are added. Two and a quote
            // add one backslash and leave the quote to open or close quoting.
            if (c == '\\') {
                size_t run = 0;
                while (i < raw.size() && raw[i] == '\\') {
                    ++run;
                    ++i;
                }
                if (i < raw.size() && raw[i] == '"') {
                    argument.append(run / 2, '\\');
                    if (run % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                    // With an even run the quote is handled by the next pass.
                } else {
                    argument.append(run, '\\');
                }
                continue;
            }
            if (c == '"') {
                // A doubled quote inside quotes stands for one quote, and quoting stays on: "a""b"
                // gives a"b.
                if (quoted && i + 1 < raw.size() && raw[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            if ((c == ' ' || c == '\t') && !quoted) break;
            argument += c;
            ++i;
        }
        // This is reached even when nothing was added, so a pair of quotes with nothing between
        // them yields an empty argument. A quote left open runs to the end of the input.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

namespace {

// The switch names in the order an argument is tried against them.
enum class Switch { kKey, kSet, kF, kSocket, kH, kDoor32, kD32, kD, kDir, kProto, kStdio, kTelnet, kNolocal, kSbbs, kCom, kQuery, kHelp, kNone };

struct SwitchName {
    const char* name;
    Switch id;
};

constexpr SwitchName kSwitches[] = {
    {"key", Switch::kKey},       {"set", Switch::kSet},       {"f", Switch::kF},         {"socket", Switch::kSocket},
    {"h", Switch::kH},           {"door32", Switch::kDoor32}, {"d32", Switch::kD32},     {"d", Switch::kD},
    {"dir", Switch::kDir},       {"proto", Switch::kProto},   {"stdio", Switch::kStdio}, {"telnet", Switch::kTelnet},
    {"nolocal", Switch::kNolocal}, {"sbbs", Switch::kSbbs},   {"com", Switch::kCom},     {"?", Switch::kQuery},
    {"help", Switch::kHelp},
};

// Matches "-name", "-name:value" or "-name=value" (also with "/"), the name
// in any ASCII case; sets value to what follows the ":" or "=".
Switch match_switch(const std::string& argument, std::string_view& value) {
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) return Switch::kNone;
    const char* body = argument.c_str() + 1;
    for (const SwitchName& candidate : kSwitches) {
        int n = static_cast<int>(std::char_traits<char>::length(candidate.name));
        if (compare_nocase_n(body, candidate.name, n) != 0) continue;
        char after = body[n];
        // The name must end here, so a short one can't catch a longer one: for -dir:x the entry
        // "d" matches one letter, but the next is "i", and the search goes on to "dir".
        if (after != 0 && after != ':' && after != '=') continue;
        // The view points into the argument's own text, so it is good only while that string lives
        // unchanged.
        value = after == 0 ? std::string_view() : std::string_view(body + n + 1);
        // A set or key switch without a name is no switch at all.
        if ((candidate.id == Switch::kKey || candidate.id == Switch::kSet) && value.empty()) continue;
        return candidate.id;
    }
    return Switch::kNone;
}

// Only positional arguments move the count, so switches may stand between them: msg.txt -stdio 80
// 25 still gives width 80 and height 25.
void take_positional(const std::string& argument, StartupOptions& options) {
    switch (options.positional_count) {
    case 0: options.message_file = argument; break;
    case 1: options.width = parse_int(argument); break;
    case 2: options.height = parse_int(argument); break;
    case 3: options.max_lines = parse_int(argument); break;
    default: return; // only the first four count
    }
    ++options.positional_count;
}

} // namespace

// Options are written as the arguments are met, so a later switch overrides an earlier one, and
// after kUsage the options hold what came before the help switch.
ParseResult parse_command_line(const std::vector<std::string>& arguments, StartupOptions& options) {
    for (const std::string& argument : arguments) {
        std::string_view value;
        switch (match_switch(argument, value)) {
        case Switch::kKey: copy_text(options.key_name, value, sizeof options.key_name); break;
        case Switch::kSet: copy_text(options.set_name, value, sizeof options.set_name); break;
        case Switch::kF: options.check_mode = true; break;
        case Switch::kSocket:
        case Switch::kH: options.socket_handle = parse_int(value); break;
        case Switch::kDoor32:
        case Switch::kD32:
        case Switch::kD:
            // A bare switch changes nothing, so have_door32 is set only together with a path.
            if (!value.empty()) {
                options.have_door32 = true;
                options.door32_path = value;
            }
            break;
        case Switch::kDir: {
            // What a splitter leaves of "C:\path\" is C:\path" : drop the quote.
            if (!value.empty() && value.back() == '"') value.remove_suffix(1);
            options.exchange_dir = value;
            // The separator lets a file name be appended directly. An empty value stays empty, as
            // a lone separator would name the root directory.
            if (!value.empty() && value.back() != '\\' && value.back() != '/') options.exchange_dir += kPathSeparator;
            break;
        }
        case Switch::kProto: {
            char name[16];
            copy_text(name, value, sizeof name);
            if (value.size() == 6 && compare_nocase(name, "telnet") == 0) options.telnet = true;
            break;
        }
        case Switch::kStdio: options.stdio = true; break;
        case Switch::kTelnet: options.telnet = true; break;
        case Switch::kNolocal: options.no_local = true; break;
        case Switch::kSbbs: options.preset = true; break;
        case Switch::kCom: {
            options.serial_port = parse_int(value);
            size_t comma = value.find(',');
            // The speed is what follows the first comma: 19200 in 2,19200. Without a comma
            // serial_speed keeps its value.
            if (comma != std::string_view::npos) options.serial_speed = parse_int(value.substr(comma + 1));
            break;
        }
        case Switch::kQuery:
        case Switch::kHelp: return ParseResult::kUsage;
        case Switch::kNone:
            // An unknown switch with a dash is ignored, but one with a slash counts as positional,
            // since it may be a path such as /tmp/msg. An empty argument or a lone dash also takes
            // up a position.
            if (argument.empty() || argument[0] != '-' || argument == "-") take_positional(argument, options);
            break;
        }
    }
    return ParseResult::kRun;
}

void settle_names(StartupOptions& options) {
    // A name given by switch wins over the preset: -sbbs -key:local ends as set SBBS and key
    // LOCAL.
    const char* fallback = options.preset ? "SBBS" : "DEFAULT";
    if (!options.set_name[0]) copy_text(options.set_name, fallback, sizeof options.set_name);
    if (!options.key_name[0]) copy_text(options.key_name, fallback, sizeof options.key_name);
    upper_ascii_text(options.set_name);
    upper_ascii_text(options.key_name);
}

std::string usage_text(const Profile& profile) {
    static constexpr const char* kLines[] = {
        "",
        nullptr, // the title line, with the build's version
        "",
        "Usage: SCRIVLET <file> [width] [height] [maxlines] [switches]",
        "",
        "  -key:NAME      key bindings   CONFIG\\NAME.KEY (default DEFAULT)",
        "  -set:NAME      settings       CONFIG\\NAME.DEF (default DEFAULT)",
        "  -f             check (compile) every .DEF and .KEY file and exit",
        "  -h:<handle>    caller's socket handle (Synchronet: -h:%h)",
        "  -d32:<file>    read DOOR32.SYS (socket handle and user information)",
        "  -dir:<path>    directory of EDITOR.INF/CHAIN.TXT/QUOTES.TXT/RESULT.ED",
        "  -sbbs          Synchronet preset (same as -set:SBBS -key:SBBS)",
        "  -stdio         caller on standard input/output",
        "  -com:<n>[,bps] caller on serial port COMn",
        "  -telnet        socket carries raw telnet (or -proto:%p on Synchronet)",
        "  -nolocal       no local (sysop) display",
        "",
        "Local:     SCRIVLET %1 %2 %3 %4 -key:local -set:local",
        "Vantor:      SCRIVLET %1 %2 %3 %4",
        "Synchronet: %!scrivlet\\scrivlet.exe %f %w %r %l -sbbs -h:%h -dir:%n -proto:%p",
    };
    std::string text;
    for (const char* line : kLines) {
        // The null entry marks the one line put together at run time, because the version comes
        // from the profile.
        if (line == nullptr) {
            text += "Scrivlet ";
            text += profile.version;
            text += " - full screen message editor for Vantor / Synchronet BBS";
        } else {
            text += line;
        }
        text += "\r\n";
    }
    return text;
}
