// Collects what the code under test writes to standard output (file
// descriptor 1) while the object lives.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

class CaptureStdout {
public:
    CaptureStdout() {
        std::fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        file_ = std::fopen(dir_.file("stdout").c_str(), "wb");
        if (file_) dup2(fileno(file_), STDOUT_FILENO);
    }
    ~CaptureStdout() { release(); }
    CaptureStdout(const CaptureStdout&) = delete;
    CaptureStdout& operator=(const CaptureStdout&) = delete;

    // Restores standard output and returns what was written to it.
    std::string text() {
        release();
        return dir_.read("stdout");
    }

private:
    void release() {
        if (saved_ < 0) return;
        std::fflush(stdout);
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        saved_ = -1;
        if (file_) std::fclose(file_);
        file_ = nullptr;
    }

    TempDir dir_;
    int saved_ = -1;
    std::FILE* file_ = nullptr;
};
