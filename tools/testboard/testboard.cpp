/*
 * Hosts telnet callers on the loopback address and puts each one in front of an editor process of
 * its own. parse_board_options() fills the settings, start() must then open the listener, and
 * step() is called again and again until done() holds. A connection passes through two lists: in
 * sessions_ its pid is negative while the telnet options are being settled and non-negative once
 * the editor runs; after that its handle sits in closing_ until the caller closes or the linger
 * time runs out. Progress comes from polling inside step(), which gives each session a short turn.
 */
#include "tools/testboard/testboard.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "app/startup_rules.h"
#include "dos/command_line.h"
#include "platform/file.h"
#include "platform/net.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "util/files.h"
#include "util/text.h"

namespace {

// How long the board waits for the client's answers before it starts the
// editor all the same (a client that answers nothing still gets it), and
// how much a client may send meanwhile.
constexpr uint32_t kNegotiationMs = 3000;
// Checked before each read of up to 512 bytes, so the total can pass it: at 4095 bytes heard one
// more read is allowed, which may bring it to 4607.
constexpr size_t kMostNegotiation = 4096;

// The window a board assumes for a client that tells none.
constexpr ScreenSize kDefaultWindow = {80, 24};
// The DOS build's rows when the client tells none: a PC's text screen.
constexpr int32_t kDosDefaultRows = 25;
// The settings for the DOS build's caller on a socket, CONFIG/SOCKET.DEF.
constexpr char kDosSettings[] = "-SET:SOCKET";

// How long a closed connection is read on for the caller's own close.
constexpr uint32_t kLingerMs = 3000;

// The most of a file a report shows.
constexpr size_t kReportMax = 65536;

const char kUsage[] =
    "Usage: scrivlet-testboard [switches] [-- editor switches]\n"
    "  -port:<n>      TCP port on 127.0.0.1 (0 or none: any free port)\n"
    "  -nodes:<dir>   node directories are made below this one (default: nodes)\n"
    "  -editor:<path> the editor (default: scrivlet beside the test board)\n"
    "  -dos           start the DOS build (scrivlet-dos) instead, the caller on its COM1\n"
    "  -message:<file> start every caller on a copy of this message (default: a new one)\n"
    "  -quotes:<file> every caller answers this message: it is left as QUOTES.TXT\n"
    "  -title:<text> -to:<text> -user:<n> -alias:<text> -name:<text> -level:<n> -flags:<n>\n"
    "                 what EDITOR.INF tells the editor\n"
    "  -maxlines:<n>  the line limit on the editor's command line (default: 200)\n"
    "  -sessions:<n>  end after n connections (default: run until stopped)\n";

// Accepts plain decimal digits only, so an empty value, a sign or a space fails. The limit of nine
// digits keeps the largest input, 999999999, inside a 32-bit int before the range is checked. For
// a port, "70000" parses and then fails against 65535. `out` is written only on success, so a
// default survives a bad value.
bool read_number(const std::string& value, int low, int high, int& out) {
    if (value.empty() || value.size() > 9) return false;
    for (char c : value)
        if (c < '0' || c > '9') return false;
    int number = parse_int(value);
    if (number < low || number > high) return false;
    out = number;
    return true;
}

// A line of EDITOR.INF holds no line end or other control byte.
std::string one_line(const std::string& text) {
    std::string line;
    // The cast keeps bytes from 0x80 up, which would compare as negative where char is signed and
    // be dropped with the control bytes.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) line.push_back(c);
    return line.substr(0, 127);
}

// Replaces the file's contents with these bytes. close() stands first in the result so that it
// runs even after a short write, and a failure of either one is reported.
bool write_file(const std::string& path, std::string_view bytes) {
    File file = File::create(path.c_str());
    if (!file) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
    return file.close() && ok;
}

std::string join(const std::string& directory, const char* name) { return join_path(directory.c_str(), name); }

// The directory with the parents it lacks, as a sysop trying the board
// names it (C:\temp\nodes where there is no C:\temp yet).
bool make_dir_with_parents(const std::string& path) {
    // Starting at index 1 passes over a leading slash, which would give an empty parent. For
    // C:\temp\nodes the cuts fall at 2 and 7: "C:" is skipped as a bare drive, "C:\temp" is made
    // if absent, and the whole path is left for the last line.
    for (size_t cut = path.find_first_of("\\/", 1); cut != std::string::npos; cut = path.find_first_of("\\/", cut + 1)) {
        const std::string parent = path.substr(0, cut);
        // A failure here is not acted on, because the result for the full path below decides the
        // outcome.
        if (!parent.empty() && parent.back() != ':' && !dir_exists(parent.c_str())) make_dir(parent.c_str());
    }
    return dir_exists(path.c_str()) || make_dir(path.c_str()) == 0;
}

// Receives the status from step(), which passes -1 when the process state could not be read as a
// normal end; that comes out as "unknown", as does 128. A code such as 139 reads as ended by a
// signal.
const char* exit_meaning(int code) {
    switch (code) {
    case 0: return "saved";
    case 1: return "not saved";
    case 2: return "usage, no terminal, or out of memory";
    case 127: return "the editor could not be started";
    default: return code > 128 ? "ended by a signal" : "unknown";
    }
}

// A file's part of the report: its bytes as they are, or that it is absent.
void report_file(std::string& report, const char* label, const std::string& path) {
    std::string bytes;
    if (!file_exists(path.c_str()) || !read_file(path, bytes)) {
        report += label;
        report += ": none\r\n";
        return;
    }
    // The size is that of the whole file, taken before the contents are cut to kReportMax.
    char line[160];
    format_text(line, sizeof line, "%s: %zu bytes\r\n", label, bytes.size());
    report += line;
    report += "----\r\n";
    if (bytes.size() > kReportMax) bytes.resize(kReportMax);
    report += bytes;
    // Puts the closing rule on a line of its own when the contents do not end in a line feed.
    if (!bytes.empty() && bytes.back() != '\n') report += "\r\n";
    report += "----\r\n";
}

// The result file the run wrote, by its name (the node starts without one):
// RESULT.ED as it stands, FEDIT.INF's binary record read out.
void report_result(std::string& report, const std::string& directory) {
    const std::string result_ed = join(directory, "RESULT.ED");
    bool any = file_exists(result_ed.c_str());
    if (any) report_file(report, "RESULT.ED", result_ed);
    std::string record;
    // The test for an empty record guards both record[0] and the subtraction size() - 1 below,
    // which would wrap to a huge value.
    if (read_file(join(directory, "FEDIT.INF"), record) && !record.empty()) {
        any = true;
        // Byte 0 holds the title's length and the title follows from byte 1. The smallest of the
        // three bounds wins: a 50-byte record whose length byte says 60 yields min(60, 80, 49) =
        // 49 characters, so a short or damaged record is never read past its end.
        const size_t length = std::min<size_t>({static_cast<unsigned char>(record[0]), 80, record.size() - 1});
        // Byte 82 is the anonymous flag; a record too short to hold it counts as not anonymous.
        const bool anonymous = record.size() > 82 && record[82] != 0;
        report += "FEDIT.INF: " + std::to_string(record.size()) + " bytes: title \"" + record.substr(1, length) +
                  "\", " + (anonymous ? "anonymous" : "not anonymous") + "\r\n";
    }
    if (!any) report += "Result file: none\r\n";
}

// For a telnet peer every 0xFF is doubled, so that none reads as a command.
std::string telnet_escaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        out.push_back(c);
        if (static_cast<unsigned char>(c) == 0xFF) out.push_back(c);
    }
    return out;
}

} // namespace

const char* board_usage() { return kUsage; }

// Works from left to right, so a repeated switch takes its last value. Values stored before an
// error stay in `options`, so the caller should not use them after a false result.
bool parse_board_options(const std::vector<std::string>& arguments, BoardOptions& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--") {
            // Everything after "--" goes to the editor unexamined, even text that looks like a
            // board switch. With "--" in last place the range is empty.
            options.editor_arguments.assign(arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
            return true;
        }
        // Only the first colon separates name from value, so -nodes:C:\temp gives the value
        // C:\temp. Without a colon the whole argument is the name and the value is empty, which
        // the path and number switches refuse but the text switches such as -title accept.
        size_t colon = argument.find(':');
        std::string name = argument.substr(0, colon);
        std::string value = colon == std::string::npos ? "" : argument.substr(colon + 1);
        bool ok = true;
        if (name == "-port") ok = read_number(value, 0, 65535, options.port);
        else if (argument == "-dos") options.dos = true;
        else if (name == "-nodes") ok = !(options.nodes = value).empty();
        else if (name == "-editor") ok = !(options.editor = value).empty();
        else if (name == "-message") ok = !(options.message = value).empty();
        else if (name == "-quotes") ok = !(options.quotes = value).empty();
        else if (name == "-title") options.title = value;
        else if (name == "-to") options.destination = value;
        else if (name == "-user") ok = read_number(value, 1, 999999, options.user_number);
        else if (name == "-alias") options.alias = value;
        else if (name == "-name") options.real_name = value;
        else if (name == "-level") ok = read_number(value, 0, 255, options.security_level);
        else if (name == "-flags") ok = read_number(value, 0, 999999, options.flags);
        else if (name == "-maxlines") ok = read_number(value, 1, 99999, options.max_lines);
        else if (name == "-sessions") ok = read_number(value, 0, 999999, options.sessions);
        else {
            error = "scrivlet-testboard: unknown switch " + argument;
            return false;
        }
        if (!ok) {
            error = "scrivlet-testboard: bad value in " + argument;
            return false;
        }
    }
    return true;
}

// A handle is in sessions_ or in closing_, not both, once step() has returned, so none is closed
// twice here. Editors still running are not waited for.
TestBoard::~TestBoard() {
    for (Session& session : sessions_) net_close(session.connection);
    for (Closing& closing : closing_) net_close(closing.connection);
    net_close(listener_);
}

// Settles the editor's path and checks the input files and node directory before it opens the
// listener, so those failures leave no port open.
int TestBoard::start() {
    if (options_.editor.empty()) {
        // Beside the board, with the board's own extension (".exe" where
        // programs have one); the DOS build, which a build leaves beside
        // its own distribution files, may also be in ../dos/.
        std::string self = program_path();
        size_t slash = self.find_last_of("\\/");
        std::string name = slash == std::string::npos ? self : self.substr(slash + 1);
        // The dot is looked for in the file name alone, so one in a directory name is not taken
        // for an extension. A board at /opt/bin/board.exe gives "/opt/bin/" and ".exe", hence
        // /opt/bin/scrivlet.exe.
        size_t dot = name.find_last_of('.');
        const std::string here = slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
        const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
        options_.editor = here + (options_.dos ? "scrivlet-dos" : "scrivlet") + extension;
        const std::string built_dos = here + "../dos/scrivlet-dos" + extension;
        // The alternative is taken only when it exists and the first path does not; if neither
        // exists the first path stays and is the one named in messages.
        if (options_.dos && !file_exists(options_.editor.c_str()) && file_exists(built_dos.c_str()))
            options_.editor = built_dos;
    }
    for (const std::string* file : {&options_.message, &options_.quotes}) {
        if (!file->empty() && !file_exists(file->c_str())) {
            write_stdout("scrivlet-testboard: no message file " + *file + "\n");
            return -1;
        }
    }
    if (!make_dir_with_parents(options_.nodes)) {
        write_stdout("scrivlet-testboard: cannot make the node directory " + options_.nodes + "\n");
        return -1;
    }
    int port = 0;
    // `port` receives the port actually bound, which differs from the option when that is 0.
    listener_ = net_listen_local(options_.port, port);
    if (listener_ == kNoHandle) {
        write_stdout("scrivlet-testboard: cannot listen on 127.0.0.1 port " + std::to_string(options_.port) + "\n");
        return -1;
    }
    write_stdout("scrivlet-testboard: listening on 127.0.0.1 port " + std::to_string(port) + "\n");
    write_stdout("scrivlet-testboard: editor " + options_.editor + ", nodes in " + options_.nodes + "\n");
    return port;
}

// started_ counts connections accepted, including those whose setup failed, so they use up the
// session limit too.
bool TestBoard::taking_callers() const {
    return !stopping_ && (options_.sessions == 0 || started_ < options_.sessions);
}

bool TestBoard::done() const { return !taking_callers() && sessions_.empty() && closing_.empty(); }

// The sessions stay in the list: their processes still have to be waited for and their results
// reported by later calls of step(). Connections already in closing_ are left to run out their
// time.
void TestBoard::stop() {
    stopping_ = true;
    for (Session& session : sessions_) net_hang_up(session.connection);
}

// Takes over the handle. The immediate look_after_closing() may already close it when the caller
// has gone, so code that calls this must not use the handle afterwards.
void TestBoard::close_connection(IoHandle connection) {
    net_shutdown_send(connection);
    closing_.push_back(Closing{connection, tick_ms()});
    look_after_closing();
}

// Leaves sessions_ alone. start_session() calls it before the session is listed, and
// start_editor() returns false afterwards so that step() removes the entry.
void TestBoard::hang_up(IoHandle connection, const std::string& why) {
    write_stdout("scrivlet-testboard: " + why + "\n");
    const std::string text = "\r\n" + why + "\r\n";
    net_send_all(connection, text.data(), text.size());
    close_connection(connection);
}

void TestBoard::look_after_closing() {
    for (size_t i = 0; i < closing_.size();) {
        char discard[1024];
        long n;
        // Input is read and thrown away until none is left for now; a negative result means the
        // connection has ended and can be closed at once.
        while ((n = net_receive(closing_[i].connection, discard, sizeof discard)) > 0) {
        }
        // The unsigned difference stays right when the tick counter wraps: since = 0xFFFFFF00 and
        // now = 0x100 give 512 ms.
        if (n < 0 || tick_ms() - closing_[i].since >= kLingerMs) {
            net_close(closing_[i].connection);
            closing_.erase(closing_.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
}

// Existing sessions get their turn before new callers are accepted, so a connection taken in this
// round first has its answers read in the next one.
void TestBoard::step(int ms) {
    // Editors that ended first, so that their callers hear at once; and the
    // clients still negotiating.
    for (size_t i = 0; i < sessions_.size();) {
        Session& session = sessions_[i];
        bool over = false;
        // A negative pid marks a session still negotiating. Once the editor runs, the board only
        // asks after the process and leaves the connection's input for the editor to read.
        if (session.pid < 0) {
            over = !negotiate(session);
        } else {
            int status = 0;
            const int state = process_wait(session.pid, false, status);
            if (state != 0) {
                // State 1 carries a real exit status; any other nonzero state is reported as -1,
                // so that the session still ends instead of staying in the list forever.
                finish_session(session, state == 1 ? status : -1);
                over = true;
            }
        }
        // Erasing moves the next session into slot i, so the index advances only when nothing was
        // removed. `session` refers into the vector and must not be used after this.
        if (over) sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
        else ++i;
    }
    look_after_closing();
    // While clients negotiate, editors run or callers are being let go,
    // look again soon.
    const bool negotiating =
        std::any_of(sessions_.begin(), sessions_.end(), [](const Session& session) { return session.pid < 0; });
    const int soon = negotiating ? 10 : 50;
    // With nothing in hand the full `ms` may pass. Otherwise it is capped: for ms = 200 the wait
    // is 10 while a client negotiates and 50 while only editors run or connections close; ms = 5
    // stays 5.
    const int wait = sessions_.empty() && closing_.empty() ? ms : (ms < soon ? ms : soon);
    // No more callers are wanted, so the listener is not watched: a connection waiting there would
    // end each wait at once and make the loop spin.
    if (!taking_callers()) {
        sleep_ms(wait);
        return;
    }
    if (net_wait_readable(listener_, wait) != 1) return;
    // The limit is tested before each accept, because start_session() raises started_. With a
    // limit of 2 and three callers waiting, the third is not accepted.
    for (IoHandle connection; taking_callers() && (connection = net_accept(listener_)) != kNoHandle;)
        start_session(connection);
}

// Numbers only go up during a run. If NODE1 and NODE2 remain from an earlier run, the first caller
// gets NODE3 and next_node_ becomes 4.
bool TestBoard::make_node(Session& session) {
    for (int tries = 0; tries < 100000; ++tries) {
        int node = next_node_++;
        std::string directory = join(options_.nodes, ("NODE" + std::to_string(node)).c_str());
        // A node directory that exists belongs to an earlier caller.
        if (create_dir(directory.c_str()) == 0) {
            session.node = node;
            session.directory = directory;
            return true;
        }
        // Creation failed and no directory of that name is there, so the cause is not a taken
        // number; trying further numbers would be pointless.
        if (!path_is_dir(directory.c_str())) return false;
    }
    return false;
}

// The two builds differ in how they find things: the DOS build gets the bare message name,
// relative to the node directory it is started in, while the other gets full paths and the
// connection's number in -h:.
std::vector<std::string> TestBoard::editor_command(const Session& session, int width, int height) const {
    std::vector<std::string> command;
    if (options_.dos) {
        // The DOS build runs in the node directory, where it reads
        // EDITOR.INF; the caller is its COM1 (see start_editor).
        command = {options_.editor,           kMessageName,       std::to_string(width), std::to_string(height),
                   std::to_string(options_.max_lines), kDosSettings};
    } else {
        command = {options_.editor,
                   join(session.directory, kMessageName),
                   std::to_string(width),
                   std::to_string(height),
                   std::to_string(options_.max_lines),
                   "-h:" + std::to_string(session.connection),
                   "-telnet",
                   "-dir:" + session.directory,
                   "-nolocal"};
    }
    // The sysop's own arguments come last, after the ones the board sets.
    command.insert(command.end(), options_.editor_arguments.begin(), options_.editor_arguments.end());
    return command;
}

// Prepares the node directory completely before the session is listed, so the editor cannot start
// without its files. Each failure on the way tells the caller and returns with the session
// unlisted.
void TestBoard::start_session(IoHandle connection) {
    ++started_;
    Session session;
    session.connection = connection;
    if (!make_node(session)) {
        hang_up(connection, "cannot make a node directory below " + options_.nodes);
        return;
    }
    // Seven lines in fixed order: title, addressee, user number, alias, real name, security level,
    // flags. one_line() matters here, since a line end inside a text would shift every line after
    // it.
    const std::string info = one_line(options_.title) + "\r\n" + one_line(options_.destination) + "\r\n" +
                             std::to_string(options_.user_number) + "\r\n" + one_line(options_.alias) + "\r\n" +
                             one_line(options_.real_name) + "\r\n" + std::to_string(options_.security_level) +
                             "\r\n" + std::to_string(options_.flags) + "\r\n";
    if (!write_file(join(session.directory, "EDITOR.INF"), info)) {
        hang_up(connection, "cannot write EDITOR.INF in " + session.directory);
        return;
    }
    if (!options_.message.empty()) {
        std::string message;
        if (!read_file(options_.message, message) ||
            !write_file(join(session.directory, kMessageName), message)) {
            hang_up(connection, "cannot copy the message " + options_.message + " to " + session.directory);
            return;
        }
    }
    if (!options_.quotes.empty()) {
        std::string quotes;
        if (!read_file(options_.quotes, quotes) || !write_file(join(session.directory, "QUOTES.TXT"), quotes)) {
            hang_up(connection, "cannot copy the message " + options_.quotes + " to " + session.directory);
            return;
        }
    }
    // The offers go out at once, and `since` is taken after sending, so the client's time starts
    // when it has something to answer. The session enters the list with pid -1, which makes step()
    // negotiate.
    const std::string opening = session.telnet.opening();
    net_send_all(connection, opening.data(), opening.size());
    session.since = tick_ms();
    sessions_.push_back(std::move(session));
}

// Runs once a round for each session without an editor. True means to come back later; false makes
// step() drop the session.
bool TestBoard::negotiate(Session& session) {
    unsigned char buffer[512];
    std::string replies;
    long n = 0;
    while (session.heard < kMostNegotiation && (n = net_receive(session.connection, buffer, sizeof buffer)) > 0) {
        session.heard += static_cast<size_t>(n);
        session.telnet.receive(buffer, static_cast<size_t>(n), replies);
    }
    // Answers are sent before the editor can start, so they reach the client ahead of the editor's
    // first output.
    if (!replies.empty()) net_send_all(session.connection, replies.data(), replies.size());
    const std::string node = "scrivlet-testboard: node " + std::to_string(session.node);
    // Leaving the loop at the byte limit leaves n positive, so a talkative client is not mistaken
    // for one that left.
    if (n < 0) {
        write_stdout(node + ": the caller left before the editor started\n");
        close_connection(session.connection);
        return false;
    }
    // Waiting goes on only while all three hold: something is unanswered, the client is under the
    // byte limit and its time is not up. Otherwise the editor starts with whatever was learned.
    if (!session.telnet.settled() && session.heard < kMostNegotiation && tick_ms() - session.since < kNegotiationMs)
        return true;
    return start_editor(session);
}

bool TestBoard::start_editor(Session& session) {
    // The caller's window, within what the editor takes.
    const CallerNegotiation& telnet = session.telnet;
    // A side the client did not tell arrives as 0. The result is replaced below for the DOS build,
    // which has its own rules for width and rows.
    ScreenSize size = choose_screen_size(kDefaultWindow, telnet.width(), telnet.height(), 0);
    if (options_.dos) size = {dos_line_width(telnet.width()), dos_screen_rows(telnet.height(), kDosDefaultRows)};
    const std::string node = "scrivlet-testboard: node " + std::to_string(session.node);
    std::string told = node + ": the caller's client: window ";
    told += telnet.width() > 0 || telnet.height() > 0
                ? std::to_string(telnet.width()) + " x " + std::to_string(telnet.height())
                : std::string("not told");
    told += ", terminal " + (telnet.terminal_type().empty() ? std::string("not told") : telnet.terminal_type());
    write_stdout(told + "\n");

    std::vector<std::string> command = editor_command(session, size.width, size.height);
    SpawnOptions place;
    if (options_.dos) {
        place.directory = session.directory;
        // The DOS build gets the connection's number through its environment, where the other
        // build gets it as -h: on the command line.
        place.environment = {"SCRIVLET_COM1=telnet:" + std::to_string(session.connection)};
        // Each caller's DOS build keeps its local screen to itself, away
        // from the terminal the board runs in.
        place.detached = true;
    }
    // The pid stored here switches the session from negotiating to running in step(). The board
    // keeps its own handle, which finish_session() needs for the report once the editor has ended.
    session.pid = process_spawn(command, session.connection, place);
    if (session.pid < 0) {
        hang_up(session.connection, "cannot start " + options_.editor);
        return false;
    }
    std::string line = node + ": started";
    for (const std::string& part : command) line += " " + part;
    line += " (process " + std::to_string(session.pid);
    if (options_.dos) line += ", in " + session.directory + ", " + place.environment.front();
    write_stdout(line + ")\n");
    return true;
}

// Runs after the process has ended, so the report cannot mix with editor output, and the files are
// read as the editor left them.
void TestBoard::finish_session(Session& session, int exit_status) {
    char line[200];
    format_text(line, sizeof line, "Node %d: the editor ended with exit code %d (%s).\r\n", session.node, exit_status,
                exit_meaning(exit_status));
    std::string report = line;
    report_file(report, "Message file", join(session.directory, kMessageName));
    report_result(report, session.directory);

    // The escape sequence resets colours the editor may have left on. Only the caller's copy is
    // escaped for telnet; the sysop's copy is made from the plain report.
    std::string to_caller = "\x1b[0m\r\n" + telnet_escaped(report);
    net_send_all(session.connection, to_caller.data(), to_caller.size());
    close_connection(session.connection);
    // The handle now belongs to closing_ and may be closed already, so the session gives it up.
    session.connection = kNoHandle;

    std::string to_sysop;
    // Carriage returns are dropped for standard output, including those inside the files shown.
    for (char c : report)
        if (c != '\r') to_sysop.push_back(c);
    write_stdout("scrivlet-testboard: " + to_sysop);
}
