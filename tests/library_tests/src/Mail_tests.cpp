#include "CppUTest/TestHarness.h"

#include "Mail.h"
#include "StdoutCapture.h"
#include "console_texts.h"

TEST_GROUP(Mail)
{
    StdoutCapture output;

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
    const std::string before_any_flush = output.written();
    output.stop();

    STRCMP_EQUAL(console_texts::mail_line("a", "hi").c_str(), before_any_flush.c_str());
}

TEST(Mail, percent_signs_are_printed_as_they_are)
{
    STRCMP_EQUAL(console_texts::mail_line("100%@example.com", "%s %d %n %%").c_str(),
                 mail_line("100%@example.com", "%s %d %n %%").c_str());
}
