// Any bytes as the board's tagline files (a BBS*.TAG file, the divider and
// the NOTAG and NOPERSON lists) and the message's destination: appending
// must neither crash nor loop, must write only whole CR LF lines, and a
// Ctrl-Z line must end the board's tagline.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "aids/taglines.h"
#include "fuzz/byte_random.h"
#include "fuzz/scratch_file.h"


extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::filesystem::create_directory(scratch_file::dir() + "/USERS");
    if (size < 5) return 0;
    // Four bytes split the rest into the tagline file, the divider, the two
    // lists and the destination; the fifth picks the switches.
    const uint8_t flags = data[4];
    size_t rest = size - 5;
    size_t parts[5];
    const uint8_t* body = data + 5;
    for (int i = 0; i < 4; ++i) {
        parts[i] = data[i] % (rest + 1);
        rest -= parts[i];
    }
    parts[4] = rest;
    scratch_file::put("BBSFUZZ.TAG", body, parts[0]);
    body += parts[0];
    scratch_file::put("DIVIDER.TXT", body, parts[1]);
    body += parts[1];
    scratch_file::put("NOTAG.LST", body, parts[2]);
    body += parts[2];
    scratch_file::put("NOPERS.LST", body, parts[3]);
    body += parts[3];
    const std::string destination(reinterpret_cast<const char*>(body), parts[4]);

    Settings settings{};
    settings_reset(settings);
    settings.OPTLINES = flags & 1;
    settings.COLORFMT = (flags >> 1) & 1;
    std::strcpy(settings.DIVIDER, "DIVIDER.TXT");
    std::strcpy(settings.NOTAG, "NOTAG.LST");
    std::strcpy(settings.NOPERSON, "NOPERS.LST");
    UserDefaults user{};
    user_defaults_reset(user);
    user.TAGMODE = (flags >> 2) % 6;
    user.ROTATE = static_cast<int8_t>(flags) / 7;
    user.tagline_lines[0] = 1;
    std::memcpy(user.taglines[0][0], "\x02" "Centred \x03" "5line", 15);
    user.tagline_lines[2] = 2;
    std::strcpy(user.taglines[2][1], "Third");
    TaglineState state;
    ByteRandom random(flags);
    TaglineContext context;
    context.settings = &settings;
    context.user = &user;
    context.state = &state;
    context.random = &random;
    context.program_dir = scratch_file::dir();
    context.user_dir = scratch_file::dir() + "/USERS";
    context.destination = destination.c_str();

    const std::string out_path = scratch_file::dir() + "/MSG";
    std::FILE* out = std::fopen(out_path.c_str(), "wb");
    if (!out) std::abort();
    const int wrote = append_taglines(out, context, (flags & 0x40) != 0, false);
    std::fclose(out);
    std::FILE* in = std::fopen(out_path.c_str(), "rb");
    if (!in) std::abort();
    std::string written;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) written.append(buffer, n);
    std::fclose(in);
    // Nothing applied, nothing written.  (Something may apply and still
    // write nothing: an empty divider file before an empty tagline file.)
    if (wrote == 0 && !written.empty()) std::abort();
    if (!written.empty() && written.substr(written.size() - 2) != "\r\n") std::abort();
    // A line starting with Ctrl-Z ends the board's tagline, so such a line
    // in the message can only have come from the divider.
    const std::string divider(reinterpret_cast<const char*>(data + 5 + parts[0]), parts[1]);
    if (settings.COLORFMT == 0 && written.find("\r\n\x1a") != std::string::npos &&
        divider.find('\x1a') == std::string::npos) {
        std::abort();
    }
    return 0;
}
