#ifndef CONSOLE_TEXTS_H
#define CONSOLE_TEXTS_H

// The lines the scheduler library writes to standard output, as the library tests and the fuzz
// target expect them, from the texts of tests/console_texts.json (the build writes them into
// console_text_templates.h). Tick counts come in as the digits they print as.
#include <cstdio>
#include <string>

#include "console_text_templates.h"

namespace console_texts
{

constexpr const char *notice_recipient = templates::notice_recipient;

// `text` with each "{field}" replaced by `value`.
inline std::string filled(std::string text, const std::string &field, const std::string &value)
{
    const std::string placeholder = "{" + field + "}";
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

inline std::string announcement(const std::string &ticks)
{
    return filled(templates::announcement, "ticks", ticks);
}

inline std::string mail_line(const std::string &address, const std::string &message)
{
    return filled(filled(templates::mail_line, "address", address), "message", message);
}

inline std::string notice(const std::string &ticks, const std::string &slot)
{
    return filled(filled(templates::notice, "ticks", ticks), "slot", slot);
}

// Adding an event writes the announcement, then mails the notice.
inline std::string event_added(const std::string &ticks, const std::string &slot)
{
    return announcement(ticks) + mail_line(notice_recipient, notice(ticks, slot));
}

// The text of slot value `value` (0 is 08:00, 12 is 20:00); any other value is a bad slot.
inline std::string slot(long long value)
{
    if (value < 0 || value > 12)
        return templates::bad_slot;
    char hour[8];
    std::snprintf(hour, sizeof hour, "%02lld", 8 + value);
    return filled(templates::slot, "hour", hour);
}

} // namespace console_texts

#endif // CONSOLE_TEXTS_H
