/*
 * Checks send_mail by the bytes it puts on standard output, compared with the line that
 * console_texts::mail_line builds from the same address and message. The fixture's helper wraps
 * one call in a complete capture; the flush test drives the capture itself, because it has to look
 * before anything else flushes.
 */
#include "CppUTest/TestHarness.h"

#include "Mail.h"
#include "StdoutCapture.h"
#include "console_texts.h"

TEST_GROUP(Mail)
{
    StdoutCapture output;

    // Standard output is back in place when this returns, so a failing check in the caller can
    // print its message.
    std::string mail_line(const char *address, const char *message)
    {
        output.start();
        send_mail(address, message);
        return output.stop();
    }
};

TEST(Mail, writes_the_address_and_the_framed_message)
{
    STRCMP_EQUAL(console_texts::mail_line("a", "hi").c_str(), mail_line("a", "hi").c_str());
}

TEST(Mail, the_line_is_flushed_when_send_mail_returns)
{
    output.start();
    send_mail("a", "hi");
    // Text still in the stream's buffer would be missing here; stop() below flushes, so its result
    // proves nothing and is dropped.
    const std::string before_any_flush = output.written();
    output.stop();

    STRCMP_EQUAL(console_texts::mail_line("a", "hi").c_str(), before_any_flush.c_str());
}

// Used as a format, either text would lose its "%%" to a single "%" and make "%s" read an argument
// that was never passed.
TEST(Mail, percent_signs_are_printed_as_they_are)
{
    STRCMP_EQUAL(console_texts::mail_line("100%@example.com", "%s %d %n %%").c_str(),
                 mail_line("100%@example.com", "%s %d %n %%").c_str());
}

// No text is cut, whatever its length: an address and a message of some hundreds of characters
// (longer than any buffer a mail line might be formatted into), and empty ones.
TEST(Mail, texts_of_any_length_are_printed_whole)
{
    const std::string local_part(65, 'p'),
        long_address = std::string(300, 'a') + "@" + std::string(200, 'b') + ".example.com";
    const std::string long_message = std::string(1000, 'm') + " %s " + std::string(1000, 'n');
    const struct {
        std::string address, message;
    } cases[] = {
        {"", ""},
        {local_part + "@example.com", "hi"},
        {long_address, "hi"},
        {"a", long_message},
        {long_address, long_message},
    };
    for (const auto &c : cases) {
        const std::string written = mail_line(c.address.c_str(), c.message.c_str());
        STRCMP_EQUAL_TEXT(console_texts::mail_line(c.address, c.message).c_str(), written.c_str(),
                          StringFromFormat("address of %lu characters, message of %lu",
                                           static_cast<unsigned long>(c.address.size()),
                                           static_cast<unsigned long>(c.message.size()))
                              .asCharString());
    }
}
