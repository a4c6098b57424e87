// Starting programs on Windows.
#include "platform/process.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <atomic>
#include <map>
#include <string>
#include <vector>
#include <cwchar>

#include "platform/win32_text.h"

namespace {

// Processes started by process_spawn, by id, until they have been waited
// for: the id alone could name another process once the child is gone.
std::map<long, HANDLE>& children() {
    static std::map<long, HANDLE> table;
    return table;
}

// One argument as the C runtime of the started program splits it back.
void append_quoted(std::wstring& line, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    size_t backslashes = 0;
    for (wchar_t ch : argument) {
        if (ch == L'\\') {
            ++backslashes;
            continue;
        }
        if (ch == L'"') line.append(backslashes * 2 + 1, L'\\');
        else line.append(backslashes, L'\\');
        backslashes = 0;
        line += ch;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// The handles a child is to get, and nothing else.  Each is made
// inheritable for the start only and given back its own flag afterwards:
// the editor's handles (the caller's socket or pipes among them) may be
// inheritable already, as the board left them, and must stay as they were.
class PassedHandles {
public:
    static constexpr DWORD kMost = 4;

    PassedHandles() = default;
    ~PassedHandles() {
        for (DWORD i = 0; i < count_; ++i) SetHandleInformation(list_[i], HANDLE_FLAG_INHERIT, flags_[i]);
    }
    PassedHandles(const PassedHandles&) = delete;
    PassedHandles& operator=(const PassedHandles&) = delete;

    // Adds a handle once; standard handles that are none are left out, and
    // so is one whose flag can't be read (it could not be given back).
    void add(HANDLE handle) {
        if (handle == nullptr || handle == INVALID_HANDLE_VALUE || count_ == kMost) return;
        for (DWORD i = 0; i < count_; ++i)
            if (list_[i] == handle) return;
        DWORD flags = 0;
        if (!GetHandleInformation(handle, &flags)) return;
        if (!SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) return;
        list_[count_] = handle;
        flags_[count_++] = flags & HANDLE_FLAG_INHERIT;
    }

    // Starts `line` with these handles passed on and no others, with
    // `more_flags` for CreateProcess, in `directory` (null: this one) and
    // with `environment` (a block of UTF-16 entries; null: this process's).
    // When the system can't be told to pass only these, the child is not
    // started, as it would get every inheritable handle of the editor.
    HANDLE start(const std::wstring& application, std::wstring line, const STARTUPINFOW& base, DWORD more_flags = 0,
                 wchar_t* environment = nullptr, const wchar_t* directory = nullptr) {
        STARTUPINFOEXW info{};
        info.StartupInfo = base;
        info.StartupInfo.cb = sizeof info;
        DWORD flags = more_flags | (environment ? CREATE_UNICODE_ENVIRONMENT : 0);
        LPPROC_THREAD_ATTRIBUTE_LIST attributes = nullptr;
        std::string attribute_space;
        if (count_ > 0) {
            SIZE_T size = 0;
            InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
            attribute_space.resize(size);
            attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attribute_space.data());
            if (size == 0 || !InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return nullptr;
            if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, list_,
                                           count_ * sizeof(HANDLE), nullptr, nullptr)) {
                DeleteProcThreadAttributeList(attributes);
                return nullptr;
            }
            info.lpAttributeList = attributes;
            flags |= EXTENDED_STARTUPINFO_PRESENT;
        }
        PROCESS_INFORMATION process{};
        const BOOL started = CreateProcessW(application.empty() ? nullptr : application.c_str(), line.data(), nullptr,
                                            nullptr, count_ > 0 ? TRUE : FALSE, flags, environment, directory,
                                            &info.StartupInfo, &process);
        if (attributes) DeleteProcThreadAttributeList(attributes);
        if (!started) return nullptr;
        CloseHandle(process.hThread);
        return process.hProcess;
    }

private:
    HANDLE list_[kMost] = {};
    DWORD flags_[kMost] = {};
    DWORD count_ = 0;
};

// This process's environment with `added` ("NAME=value") in place of
// entries of the same names (which Windows matches in any case), as the
// block CreateProcess takes.
std::wstring environment_block(const std::vector<std::string>& added) {
    std::vector<std::wstring> entries;
    for (const std::string& entry : added) entries.push_back(win32_wide(entry));
    std::wstring block;
    if (wchar_t* own = GetEnvironmentStringsW()) {
        for (const wchar_t* entry = own; *entry; entry += wcslen(entry) + 1) {
            // Entries naming a drive's directory start with "=".
            const wchar_t* equals = wcschr(entry + 1, L'=');
            const size_t name_length = equals ? static_cast<size_t>(equals - entry) : wcslen(entry);
            bool replaced = false;
            for (const std::wstring& mine : entries)
                replaced = replaced || (mine.size() > name_length && mine[name_length] == L'=' &&
                                        _wcsnicmp(mine.c_str(), entry, name_length) == 0);
            if (!replaced) block.append(entry, wcslen(entry) + 1);
        }
        FreeEnvironmentStringsW(own);
    }
    for (const std::wstring& mine : entries) block.append(mine.c_str(), mine.size() + 1);
    block += L'\0';
    return block;
}

std::atomic<int> g_commands_running{0};

} // namespace

bool process_command_running() { return g_commands_running.load() > 0; }

int process_run_command(const char* command, IoHandle terminal) {
    const char* interpreter = std::getenv("COMSPEC");
    std::wstring program = interpreter && *interpreter ? win32_wide(interpreter) : std::wstring(L"cmd.exe");
    std::wstring line = L"\"" + program + L"\"";
    if (command && *command) line += L" /C " + win32_wide(command);

    STARTUPINFOW base{};
    base.cb = sizeof base;
    base.dwFlags = STARTF_USESTDHANDLES;
    HANDLE console_in = INVALID_HANDLE_VALUE;
    HANDLE console_out = INVALID_HANDLE_VALUE;
    if (terminal != kNoHandle) {
        // The command gets the console itself as its standard streams (the
        // editor's own may be a caller's pipes).
        console_in = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
        console_out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
        base.hStdInput = console_in;
        base.hStdOutput = console_out;
        base.hStdError = console_out;
    } else {
        base.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        base.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        base.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    // While the command runs, Ctrl-C and Ctrl-Break at the console are the
    // command's business (the control handler lets them pass).
    ++g_commands_running;
    HANDLE process = nullptr;
    {
        PassedHandles passed;
        passed.add(base.hStdInput);
        passed.add(base.hStdOutput);
        passed.add(base.hStdError);
        process = passed.start(std::wstring(), line, base);
    }
    int result = -1;
    if (process) {
        WaitForSingleObject(process, INFINITE);
        DWORD code = 0;
        if (GetExitCodeProcess(process, &code)) result = static_cast<int>(code & 0xFF);
        CloseHandle(process);
    }
    --g_commands_running;
    if (console_in != INVALID_HANDLE_VALUE) CloseHandle(console_in);
    if (console_out != INVALID_HANDLE_VALUE) CloseHandle(console_out);
    return result;
}

long process_spawn(const std::vector<std::string>& arguments, IoHandle keep, const SpawnOptions& options) {
    if (arguments.empty()) return -1;
    std::wstring line;
    for (const std::string& argument : arguments) {
        if (!line.empty()) line += L' ';
        append_quoted(line, win32_wide(argument));
    }
    STARTUPINFOW base{};
    base.cb = sizeof base;
    base.dwFlags = STARTF_USESTDHANDLES;
    HANDLE null_device = INVALID_HANDLE_VALUE;
    if (options.detached) {
        null_device = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        base.hStdInput = base.hStdOutput = base.hStdError = null_device;
    } else {
        base.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        base.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        base.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    std::wstring environment = options.environment.empty() ? std::wstring() : environment_block(options.environment);
    // A relative directory counts from this process's own.
    std::wstring directory;
    if (!options.directory.empty()) directory = win32_full_path(win32_wide(options.directory));
    HANDLE process = nullptr;
    {
        // The kept handle goes to this child only; later children get their own.
        PassedHandles passed;
        passed.add(base.hStdInput);
        passed.add(base.hStdOutput);
        passed.add(base.hStdError);
        if (keep != kNoHandle) passed.add(reinterpret_cast<HANDLE>(keep));
        process = passed.start(win32_wide(arguments[0]), line, base, options.detached ? DETACHED_PROCESS : 0,
                               environment.empty() ? nullptr : environment.data(),
                               directory.empty() ? nullptr : directory.c_str());
    }
    if (null_device != INVALID_HANDLE_VALUE) CloseHandle(null_device);
    if (!process) return -1;
    const long id = static_cast<long>(GetProcessId(process));
    children()[id] = process;
    return id;
}

int process_wait(long pid, bool block, int& exit_status) {
    auto found = children().find(pid);
    if (found == children().end()) return -1;
    if (WaitForSingleObject(found->second, block ? INFINITE : 0) != WAIT_OBJECT_0) return 0;
    DWORD code = 0;
    GetExitCodeProcess(found->second, &code);
    exit_status = static_cast<int>(code & 0xFF);
    CloseHandle(found->second);
    children().erase(found);
    return 1;
}

// The command interpreter's batch: CR LF lines after "@echo off", run by
// its quoted path.
const char* batch_prologue() { return "@echo off\r\n"; }
const char* batch_line_end() { return "\r\n"; }

bool batch_command(const char* path, char* out, size_t size) {
    if (!out || size == 0) return false;
    std::string command = "\"";
    command += path ? path : "";
    command += '"';
    if (command.size() >= size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, command.data(), command.size() + 1);
    return true;
}
