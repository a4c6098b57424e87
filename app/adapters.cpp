/*
 * Joins the key decoder to the local console and the caller's link, counts a platform stop as a
 * lost link, and sends screen bytes out through the link.
 */
#include "app/adapters.h"

#include "platform/platform.h"

int LinkInputSource::read_console(unsigned char* buffer, int size, MouseClick& click) {
    return console_ != nullptr ? console_->read_keys(buffer, size, click) : 0;
}

int LinkInputSource::modifier_state() { return console_ != nullptr ? console_->modifier_state() : 0; }

bool LinkInputSource::lost() {
    // Marking the link as well lets code that asks the link directly, as the command loop does,
    // see the stop.
    if (platform_stop_requested()) link_.mark_lost();
    return link_.lost() || platform_stop_requested();
}

void screen_send_to_link(const char* data, size_t length, void* context) {
    Link& link = *static_cast<Link*>(context);
    link.send(data, length);
    link.flush();
}
