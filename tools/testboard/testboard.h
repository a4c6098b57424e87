// A small bulletin-board stand-in for trying the editor: it takes telnet
// connections on the loopback address and, for each one, does what a board
// does when a caller writes a message.  It makes a fresh node directory,
// leaves EDITOR.INF (and, if asked, an existing message and the message
// being answered as QUOTES.TXT) there, settles the telnet options with the
// caller's client (see negotiation.h), starts the editor (or the DOS build)
// with the connection's descriptor and the caller's window size, and when
// the editor ends reports the exit code, the message file and the result
// file to the caller and on its own standard output.  Each connection has
// its own node and editor; none waits for another.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/handle.h"
#include "tools/testboard/negotiation.h"

struct BoardOptions {
    int port = 0;                  // 0: any free port
    std::string nodes = "nodes";   // node directories are made below this one
    std::string editor;            // empty: "scrivlet" (or "scrivlet-dos") beside the test board
    bool dos = false;              // start the DOS build, the caller on its COM1
    std::string title = "Trying Scrivlet";
    std::string destination = "All";
    int user_number = 1;
    std::string alias = "Sysop";
    std::string real_name = "Test Sysop";
    int security_level = 100;
    int flags = 0;
    int max_lines = 200;
    std::string message;           // file with a message to edit; empty: a new one
    std::string quotes;            // file with the message being answered, left as QUOTES.TXT
    int sessions = 0;              // end after this many connections (0: never)
    std::vector<std::string> editor_arguments; // added to the editor's command line
};

// Reads the command line (without the program name).  false with a reason in
// `error` for an unknown switch or a bad value.
bool parse_board_options(const std::vector<std::string>& arguments, BoardOptions& options, std::string& error);
const char* board_usage();

class TestBoard {
public:
    // The message file's name in a node directory.
    static constexpr const char* kMessageName = "MSGTMP";

    explicit TestBoard(BoardOptions options) : options_(std::move(options)) {}
    ~TestBoard();
    TestBoard(const TestBoard&) = delete;
    TestBoard& operator=(const TestBoard&) = delete;

    // Listens; returns the port, or -1 (with the reason on standard output).
    int start();
    // One round: takes waiting connections and looks after editors that
    // ended, waiting at most ms for something to happen.
    void step(int ms);
    // Goes down as a board does: takes no more callers and hangs up on
    // every caller, so that each editor meets its caller's end and ends as
    // it does then; step() reports them as before.
    void stop();
    // True once the session limit was reached (or stop() was called), every
    // editor has ended and every caller has been let go.
    bool done() const;
    int running() const { return static_cast<int>(sessions_.size()); }

private:
    struct Session {
        int node = 0;
        std::string directory;
        IoHandle connection = kNoHandle;
        long pid = -1;              // -1 while the board negotiates with the caller's client
        CallerNegotiation telnet;
        uint32_t since = 0;         // when the negotiation began
        size_t heard = 0;           // bytes the client sent meanwhile
    };

    bool taking_callers() const;
    void start_session(IoHandle connection);
    // Answers what the client has sent and, once all is settled (or the
    // client has had its time), starts the editor.  False when the session
    // is over: the caller left, or the editor could not be started.
    bool negotiate(Session& session);
    bool start_editor(Session& session);
    // Ends a connection so that what was sent still arrives: closing over
    // input not yet read would reset it, so the board shuts its sending side
    // and reads on until the caller closes or a few seconds pass.
    void close_connection(IoHandle connection);
    void look_after_closing();
    // Tells the caller and the board's output why, and lets the caller go.
    void hang_up(IoHandle connection, const std::string& why);
    void finish_session(Session& session, int exit_status);
    bool make_node(Session& session);
    std::vector<std::string> editor_command(const Session& session, int width, int height) const;

    BoardOptions options_;
    IoHandle listener_ = kNoHandle;
    int next_node_ = 1;
    int started_ = 0;
    bool stopping_ = false;
    std::vector<Session> sessions_;
    struct Closing {
        IoHandle connection;
        uint32_t since;
    };
    std::vector<Closing> closing_;
};
