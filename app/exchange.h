// The files the board and the editor exchange about the caller and the
// result of editing: EDITOR.INF, CHAIN.TXT and DOOR32.SYS in, RESULT.ED or
// FEDIT.INF out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file.h"

struct CallerInfo {
    char title[128];
    char destination[128]; // e-mail when it holds "#" or "@"
    int32_t user_number;
    char alias[64];
    char real_name[64];
    int32_t security_level;
    int32_t flags; // bit 0: no taglines for this caller
    bool information_present;
    int32_t time_left; // seconds, -1 when unknown
};

// All zero, time left unknown.
void caller_info_reset(CallerInfo& info);

// Each reader fills what its file holds; a missing file changes nothing.
void read_editor_inf(const char* path, CallerInfo& info);
void read_chain_txt(const char* path, CallerInfo& info);
// True when the communication type and handle (lines 1 and 2) were read;
// comm_type is then 0 local, 1 serial, 2 telnet.  The caller fields are only
// taken when no other exchange file delivered the caller; the time left always.
bool read_door32_sys(const char* path, CallerInfo& info, int32_t& comm_type, int32_t& handle);

// Writes RESULT.ED (result_setting 1) or FEDIT.INF (2) into the exchange
// directory; any other setting writes nothing.  False when the file could not
// be written, in which case any older one is left as it was.
bool write_result_file(const char* exchange_dir, int32_t result_setting, const char* title, bool anonymous);

// Writes a file that the board will read whole: the bytes go to a temporary
// file in the same directory, which replaces the target only once it has
// been written, flushed to the device and closed without error.  Until then
// (and for ever after a failure) the old file stays as it was; a temporary
// file that is not committed is removed.
class ReplacingFile {
public:
    ReplacingFile() = default;
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;
    ~ReplacingFile() { abandon(); }

    // Creates the temporary file beside `path`; false when it can't.
    bool open(const char* path);
    std::FILE* get() const { return stream_.get(); }
    // Writes the bytes; false (and the file counts as failed) on a short write.
    bool write(const char* data, size_t length);
    // Flushes, syncs and closes the temporary file, gives it the old file's
    // permission bits and moves it over the target.  False on any failure,
    // with the temporary file removed.
    bool commit();
    // Removes the temporary file without touching the target.
    void abandon();

private:
    File stream_;
    std::string target_;
    std::string temp_;
};
