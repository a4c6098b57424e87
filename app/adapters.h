// The joints between rooms that know nothing of each other: the key decoder
// reads the caller's link and the local console through an input source,
// and the screen sends its updates through the link.
#pragma once

#include <cstddef>

#include "link/link.h"
#include "term/decoder.h"

// The decoder's view of the real terminals: the caller's link and, when
// present, the local console.  A stop asked for from outside (a signal)
// counts as a lost link, so that every loop unwinds.
class LinkInputSource final : public InputSource {
public:
    explicit LinkInputSource(Link& link) : link_(link) {}

    void set_console(ConsoleInput* console) { console_ = console; }

    bool console_present() override { return console_ != nullptr; }
    int read_console(unsigned char* buffer, int size, MouseClick& click) override;
    int modifier_state() override;
    bool remote_present() override { return link_.remote_present(); }
    int read_link(unsigned char* buffer, int size) override { return link_.read(buffer, size); }
    int carrier() override { return link_.carrier(); }
    bool lost() override;
    void mark_lost() override { link_.mark_lost(); }
    void wait(int ms) override { link_.wait(ms); }
    void beep() override { link_.beep(); }

private:
    Link& link_;
    ConsoleInput* console_ = nullptr;
};

// The caller side's sink for the screen: the bytes go through the link's
// output queue, which is flushed at once, so that an update leaves in one
// write.  The context is the Link.
void screen_send_to_link(const char* data, size_t length, void* context);
