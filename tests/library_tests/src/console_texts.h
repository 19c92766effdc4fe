#ifndef CONSOLE_TEXTS_H
#define CONSOLE_TEXTS_H

// The lines the scheduler library writes to standard output, as the library tests and the fuzz
// target expect them: the one place outside the units that print them. Event.c writes the
// announcement, Mail.c the mail line, Scheduler.c the notice it mails and its recipient, and
// DayTime.c the slot texts inside the notice. Tick counts come in as the digits they print as.
#include <cstddef>
#include <cstdio>
#include <string>

namespace console_texts
{

constexpr char notice_recipient[] = "pat.planner@example.com";

inline std::string announcement(const std::string &ticks)
{
    return "\n...Event at: " + ticks + " added...";
}

inline std::string mail_line(const std::string &address, const std::string &message)
{
    return "\n...Sending Mail To: " + address + "---Body: \t'" + message + "'...";
}

inline std::string notice(const std::string &ticks, const std::string &slot)
{
    return "...Event Notification: " + ticks + " - " + slot + "...";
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
        return "<BAD SLOT>";
    char text[8];
    std::snprintf(text, sizeof text, "%02lld:00", 8 + value);
    return text;
}

} // namespace console_texts

#endif // CONSOLE_TEXTS_H
